/*
 * Breaks a row of widgets into runs that fit the width given and pushes each run to the right
 * edge, except for its leading widgets. One routine, arrange(), both measures and places:
 * heightForWidth() runs it without placing and setGeometry() runs it again with placing, so the
 * promised height and the drawn runs come from the same arithmetic. Sizes are the items' size
 * hints, and hidden items take no room.
 */
#include "ui/screens/pos/end_wrap_layout.h"

#include <QWidget>

namespace vyk {

EndWrapLayout::EndWrapLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), _spacing(spacing), _runSpacing(runSpacing) {
    // Neither the size methods nor arrange() count margins, so these must stay zero for the height
    // to be right.
    setContentsMargins(0, 0, 0, 0);
}

// takeAt(0) answers null once the list is empty, which ends the loop. This deletes the layout
// items; the widgets belong to their parent.
EndWrapLayout::~EndWrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void EndWrapLayout::setLeading(int count) {
    _leading = count;
    invalidate();
}

void EndWrapLayout::addItem(QLayoutItem* item) {
    _items << item;
}

int EndWrapLayout::count() const {
    return static_cast<int>(_items.size());
}

QLayoutItem* EndWrapLayout::itemAt(int index) const {
    return index >= 0 && index < _items.size() ? _items[index] : nullptr;
}

QLayoutItem* EndWrapLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

Qt::Orientations EndWrapLayout::expandingDirections() const {
    return {};
}

bool EndWrapLayout::hasHeightForWidth() const {
    return true;
}

int EndWrapLayout::heightForWidth(int width) const {
    // A dry run: the rectangle's height is not read, so zero will do.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize EndWrapLayout::sizeHint() const {
    // One run: every widget side by side.
    int width = 0, height = 0;
    for (QLayoutItem* item : _items) {
        if (item->isEmpty()) continue;
        width += item->sizeHint().width() + (width > 0 ? _spacing : 0);
        height = qMax(height, item->sizeHint().height());
    }
    return QSize(width, height);
}

QSize EndWrapLayout::minimumSize() const {
    // As narrow as the widest widget, each on a run of its own.
    QSize size;
    for (QLayoutItem* item : _items) {
        if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
    }
    return size;
}

void EndWrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int EndWrapLayout::arrange(const QRect& rect, bool place) const {
    struct Run {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
        int leading = 0;  // how many of `items` lead at the left
    };
    QList<Run> runs;
    Run run;
    int index = 0;
    for (QLayoutItem* item : _items) {
        // Counted before the hidden test: with two leading widgets and the first one hidden, just
        // the second leads.
        const bool leads = index++ < _leading;
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        const int wider = run.width + (run.items.isEmpty() ? 0 : _spacing) + size.width();
        // With 200 px and 6 px spacing, widgets of 90, 90 and 60 give 186, then 252, so the third
        // starts a new run. A widget wider than the rectangle still gets a run, as an empty run is
        // never closed.
        if (!run.items.isEmpty() && wider > rect.width()) {
            runs << run;
            run = Run{};
        }
        run.width += (run.items.isEmpty() ? 0 : _spacing) + size.width();
        run.height = qMax(run.height, size.height());
        run.items << item;
        if (leads) ++run.leading;
    }
    if (!run.items.isEmpty()) runs << run;

    int y = rect.top();
    for (const Run& r : runs) {
        if (place) {
            int x = rect.left();
            for (int i = 0; i < r.items.size(); ++i) {
                QLayoutItem* item = r.items[i];
                const QSize size = item->sizeHint();
                if (i == r.leading) {
                    // What follows the leading widgets goes to the end.
                    int rest = 0;
                    for (int j = i; j < r.items.size(); ++j)
                        rest += r.items[j]->sizeHint().width() + (j > i ? _spacing : 0);
                    // right() is the last pixel inside, hence the + 1: in 200 px a rest of 116
                    // starts at 84. The maximum keeps an oversized rest from starting left of the
                    // rectangle.
                    x = qMax(x, rect.right() + 1 - rest);
                }
                item->setGeometry(QRect(QPoint(x, y + (r.height - size.height()) / 2), size));
                x += size.width() + _spacing;
            }
        }
        y += r.height + _runSpacing;
    }
    // Each run added a gap below itself, so the last one comes off: two runs of 34 give 78 - 5 =
    // 73.
    return runs.isEmpty() ? 0 : y - _runSpacing - rect.top();
}

}  // namespace vyk
