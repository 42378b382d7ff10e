#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QTime>
#include <optional>

class QWidget;

namespace vyk {

/// Picks a day inside the window: a month calendar from `first` to `last`
/// with `selected` marked. Arrows move, Enter picks, Escape closes without a
/// day; a tap picks as well.
QCoro::Task<std::optional<QDate>> showV1DatePicker(QWidget* context, QDate selected, QDate first, QDate last);

/// Picks an hour and minute inside the window: "+" and "−" keys or Up/Down
/// on each field, digits typed, Enter picks, Escape closes without a time.
QCoro::Task<std::optional<QTime>> showV1TimePicker(QWidget* context, QTime initial);

}  // namespace vyk
