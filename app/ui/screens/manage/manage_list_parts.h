#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QLabel;
class QWidget;

namespace vyk {

class ManageListFilter;

/// What a manage list says when it has no rows: `lead`, then the add
/// button's text quoted the way the language quotes, then a full stop.
QString manageEmptyText(const QString& lead, const QString& addText);

/// The grey centred line shown in place of a manage list without rows.
QLabel* makeManageEmptyLabel(const QString& text, const QString& name, QWidget* parent);

/// The row that holds a manage list's filter field.
QWidget* makeManageFilterRow(ManageListFilter& filter, QWidget* parent);

/// Shows the list, or the empty line in its place; a shown list always has
/// a current row.
void showManageRowsOrEmpty(QAbstractItemView* list, QLabel* empty, bool noRows);

/// Asks before a manage list deletes a row: "Delete" in the danger colour,
/// or "Cancel". True only for Delete.
QCoro::Task<bool> confirmManageDelete(QWidget* context, QString question, QString title);

/// After an editor or a question over a manage screen closed (saved, cancelled
/// or Escape): the focus goes back to the screen's own place, its list or
/// filter, not the button that opened the dialog.
void refocusManageScreen(QWidget* screen);

/// A key the manage screen itself got: the filter's first (when the list
/// has one), then Escape goes back. True when it was taken.
bool takeManageScreenKey(QKeyEvent* event, ManageListFilter* filter, const std::function<void()>& back);

}  // namespace vyk
