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
};



}  // namespace vyk
