/*
 * Spreads one header row over one or two lines by moving the same widgets between a horizontal box
 * and a wrapping layout below it. normalSaleWidthClass() turns a width into a class and arrange()
 * rebuilds both lines for it, doing nothing if the class is unchanged.
 */
#include "ui/screens/pos/normal_sale_header_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/screens/pos/end_wrap_layout.h"

namespace vyk {

int normalSaleWidthClass(int width, double scale) {
    if (width < 520) return 2;
    // Larger text needs more room before the row fits on one line: the limit is 765 at scale 1 and
    // 795 at scale 1.3.
    if (width < 765 + 100 * (scale - 1)) return 1;
    return 0;
}

NormalSaleHeaderRow::NormalSaleHeaderRow(QList<QWidget*> left, QList<QWidget*> movable, QList<QWidget*> right,
                                         QWidget* parent)
    : QWidget(parent), _left(std::move(left)), _movable(std::move(movable)), _right(std::move(right)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    _first = new QHBoxLayout;
    _first->setSpacing(6);
    column->addLayout(_first);
    _secondLine = new QWidget(this);
    _second = new EndWrapLayout(_secondLine, 6, 5);
    column->addWidget(_secondLine);
    // The class starts at -1, so this first call is not skipped and fills the lines.
    arrange(0);
}

bool NormalSaleHeaderRow::oneLine() const { return _class == 0; }

void NormalSaleHeaderRow::arrange(int widthClass) {
    if (widthClass == _class) return;
    _class = widthClass;
    // Deletes the layout items but not the widgets, which are added again below.
    auto clear = [](QLayout* line) {
        while (QLayoutItem* item = line->takeAt(0)) delete item;
    };
    clear(_first);
    clear(_second);
    // The field stretches; everything else keeps its size.
    auto addAll = [](QLayout* line, const QList<QWidget*>& widgets, int stretchIndex) {
        for (int i = 0; i < widgets.size(); ++i) {
            if (auto* box = qobject_cast<QHBoxLayout*>(line))
                box->addWidget(widgets[i], i == stretchIndex ? 1 : 0);
            else
                line->addWidget(widgets[i]);
        }
    };
    // The last widget of the left group is the field, and it gets the stretch.
    addAll(_first, _left, _left.size() - 1);
    if (widthClass == 2) {
        addAll(_second, _movable, -1);
        addAll(_second, _right, -1);
        // The movable widgets were added first, so their count is exactly the number that lead.
        _second->setLeading(static_cast<int>(_movable.size()));
    } else {
        addAll(_first, _movable, -1);
        _second->setLeading(0);
        if (widthClass == 0)
            addAll(_first, _right, -1);
        else
            addAll(_second, _right, -1);
    }
    _secondLine->setVisible(_second->count() > 0 && widthClass != 0);
}

}  // namespace vyk
