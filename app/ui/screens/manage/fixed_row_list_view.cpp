#include "ui/screens/manage/fixed_row_list_view.h"

#include <QHeaderView>

namespace vyk {

FixedRowListView::FixedRowListView(int rowHeight, QWidget* parent) : QTableView(parent) {
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->hide();
    QHeaderView* columns = horizontalHeader();
    columns->setStretchLastSection(true);
    columns->hide();
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // As a list: Tab leaves it, a click or the arrows select one whole row.
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QModelIndex FixedRowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // As in a list, Home and End go to the first and last row (a table keeps
    // them within the row unless Ctrl is held).
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

}  // namespace vyk
