#pragma once

#include <QString>
#include <functional>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace vyk {

class V1Button;

/// What a full page's header bar shows and how it is named.
struct PageHeaderParts {
    /// The bar's object name: its style rule is keyed on it.
    QString name;
    /// The back arrow's object name.
    QString backName;
    QString title;
    std::function<void()> back;
    /// Whether the back arrow says "Back" when pointed at.
    bool backTip = false;
};

/// The header bar of a full page (manage lists, settings, favourites): a
/// back arrow, the page's title, then whatever the page adds at the right.
struct PageHeader {
    QWidget* bar = nullptr;
    QHBoxLayout* row = nullptr;
    V1Button* backButton = nullptr;
    QLabel* title = nullptr;

    /// A "+ text" button at the right end of the bar.
    V1Button* addButton(const QString& text, std::function<void()> press, const QString& name) const;
};

PageHeader makePageHeader(const PageHeaderParts& parts, QWidget* parent);

}  // namespace vyk
