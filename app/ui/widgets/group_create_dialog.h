#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class QWidget;

namespace vyk {

/// Asks for the name of a new customer or product group. The form also
/// offers a parent and a description, but only the trimmed name comes back;
/// nothing when the dialog is closed without saving.
QCoro::Task<std::optional<QString>> showGroupCreateDialog(QWidget* context, QStringList parents, QString title);

}  // namespace vyk
