#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace vyk {

/// The area name prompt: the trimmed name (possibly empty) on "Save" or
/// Enter; nothing on "Cancel", the close button or a tap outside.
QCoro::Task<std::optional<QString>> promptAreaName(QWidget* context, QString title, QString initial = {});

/// The table prompt: (trimmed name, seats) on "Save" with a name; a blank
/// name keeps it open. Seats that do not read as a whole number are 0.
QCoro::Task<std::optional<std::pair<QString, qint64>>> promptTable(QWidget* context, QString title,
                                                                  QString initialName = {},
                                                                  qint64 initialCapacity = 0);

}  // namespace vyk
