#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <optional>
#include <utility>

class QWidget;

namespace vyk {

/// The days the orders pickers offer: 1 January three years before the
/// current year to 1 January of the next year.
std::pair<QDate, QDate> ordersPickableDays(const QDate& today);

/// An in-window date picker on `current`: the picked day, or nothing when
/// closed.
QCoro::Task<std::optional<QDate>> showOrdersDatePicker(QWidget* context, QDate current, QString title);

/// An in-window range picker: the first and last day picked (in order), or
/// nothing when closed. The first click sets the start, the second the end.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> showOrdersRangePicker(QWidget* context, QDate from, QDate to,
                                                                          QString title);

}  // namespace vyk
