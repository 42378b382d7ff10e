#pragma once

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <vector>

class QPropertyAnimation;

namespace vyk {

/// A row of pages swiped with a finger or pen (a mouse drag does not swipe)
/// while the screen keeps the index of the page shown. Pages are built on
/// demand by the item builder. At rest the pages beside the shown one are
/// hidden, so Tab walks the shown page only.
class SwipeTabs : public QScrollArea {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(int page)>;

    SwipeTabs(int count, int index, std::function<void(int)> onChanged, Builder builder, QWidget* parent = nullptr);

    /// The page number clamped to the pages (0 without pages).
    int clamped(int page) const;
    /// The page shown: the scroll position rounded to a whole page.
    int shownPage() const;
    /// The screen's index changed: animates to it over 250 ms (ease-out
    /// cubic) when it differs from the previous index, is not negative and
    /// differs from the shown page.
    void setIndex(int index);
    /// The scroll came to rest: reports a page other than the current index.
    void settle();
    /// The page widget, built when it first came near the view.
    QWidget* page(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildAround(int page);
    void layoutPages();
    /// A swipe or a slide is under way.
    bool moving() const;
    /// Shows the page at rest and hides the others; every built page while
    /// the row moves.
    void showPages();

    int _count;
    int _index;
    std::function<void(int)> _onChanged;
    Builder _builder;
    QWidget* _strip;
    std::vector<QPointer<QWidget>> _pages;
    QPropertyAnimation* _animation;
    bool _laidOut = false;  ///< false until the first resize: the initial page is the index
};

}  // namespace vyk
