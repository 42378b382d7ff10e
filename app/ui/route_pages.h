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

    /// Puts `bar` across the top of the page (the counter operator bar).
    void setTopBar(QWidget* bar);

    /// Adds a button under the note, above the way back (the first takes the focus).
    QWidget* addAction(const QString& label, std::function<void()> onPressed, const QString& objectName);

private:
    int _actions = 0;
};

}  // namespace vyk
