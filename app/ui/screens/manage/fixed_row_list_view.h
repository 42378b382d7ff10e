#pragma once

#include <QTableView>

namespace vyk {

/// A one-column list whose rows all have one height: its rows are laid out
/// by arithmetic rather than measured one by one, so a store's whole catalogue
/// opens, and takes a row added or removed, without a walk through every row.
/// Looks and behaves as a plain list: no headers, no grid, one row selected.
class FixedRowListView : public QTableView {
    Q_OBJECT
public:
    FixedRowListView(int rowHeight, QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

}  // namespace vyk
