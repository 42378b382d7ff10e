#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace vyk {

/// A screen that is not built yet: its name and a way back to store selection.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString& title, const QString& subtitle, const QString& backLabel,
                    std::function<void()> onBack, QWidget* parent = nullptr);

    /// Adds a button under the note, above the way back (the first takes the focus).
    QWidget* addAction(const QString& label, std::function<void()> onPressed, const QString& objectName);

private:
    int _actions = 0;
};

/// The counter lock's gate around the sale screens. Until it arrives it shows
/// its child unchanged.
class PassThroughGate : public QWidget {
    Q_OBJECT
public:
    PassThroughGate(const QString& name, QWidget* child, QWidget* parent = nullptr);
};

}  // namespace vyk
