#pragma once

#include <QStringList>
#include <QWidget>

namespace vyk {

/// The application's root widget, shown by the runner inside its window.
/// Holds the screens once the router is in place.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(QStringList arguments, QWidget* parent = nullptr);

    /// The command-line arguments the runner passed on (no program path).
    const QStringList& arguments() const { return _arguments; }

private:
    QStringList _arguments;
};

}  // namespace vyk
