#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "application/sale_dialogs/line_edit_entry.h"
#include "domain/custom_fields/custom_field_def.h"
#include "domain/decimal.h"

class QWidget;

namespace vyk {

class CurrentSale;
struct SaleLine;

/// The line custom fields the line edit dialog asks for ("More information"):
/// the definitions in order and which of them a rule requires for the line.
struct LineEditFieldSetup {
    std::vector<CustomFieldDef> fields{};
    std::function<bool(const QString& fieldId)> isRequired{};
    /// The product's note tags: with any, a tag pad sits under the note.
    QStringList noteTags{};
};

/// Quantity (minus, field, plus), note and the line's custom fields; a
/// LineEdit on Save, none on Cancel, the close button or Escape.
/// Without custom fields or note tags: an overload, not a default argument
/// (see showV1Confirm).
QCoro::Task<std::optional<LineEdit>> showLineEditDialog(QWidget* context, SaleLine line, LineEditFieldSetup fields);
QCoro::Task<std::optional<LineEdit>> showLineEditDialog(QWidget* context, SaleLine line);

/// A quantity on the number keypad; for a return line (`negative`) the
/// absolute value is shown and the answer is negated.
QCoro::Task<std::optional<Decimal>> showLineQuantityDialog(QWidget* context, Decimal quantity, QString productName,
                                                           bool negative = false);

/// The line note alone: the trimmed note (maybe empty), or none.
/// With note tags, a tag pad sits under the note field.
QCoro::Task<std::optional<QString>> showLineNoteDialog(QWidget* context, SaleLine line, QStringList noteTags = {});

/// Opens the line edit dialog for the cart's line and applies its answer:
/// custom fields, the quantity when `inStock` agrees, then the note while the
/// line still exists. Nothing happens when `context` has gone meanwhile.
QCoro::Task<> editCartLine(QWidget* context, CurrentSale& cart, QString lineId,
                           std::function<QCoro::Task<bool>(const QString&, const Decimal&)> inStock,
                           LineEditFieldSetup fields);
QCoro::Task<> editCartLine(QWidget* context, CurrentSale& cart, QString lineId,
                           std::function<QCoro::Task<bool>(const QString&, const Decimal&)> inStock);

}  // namespace vyk
