#pragma once

// The line edit dialogs' logic, free of widgets: the quantity field, the
// quantity keypad and how a LineEdit reaches the cart.
#include <QCoro/QCoroTask>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "core/current_sale.h"
#include "domain/custom_fields/custom_field_def.h"
#include "domain/custom_fields/custom_field_value.h"
#include "domain/decimal.h"
#include "domain/sale/ordered_text_map.h"
#include "domain/sale/sale_document.h"

namespace vyk {

/// What the line edit dialog hands back.
struct LineEdit {
    Decimal quantity;
    QString note;                                ///< trimmed; may be empty
    std::optional<OrderedTextMap> customFields;  ///< absent: the line's values stay
};

/// A quantity as the dialogs show it: plain decimal text without a trailing ".0".
inline QString lineQuantityLabel(const Decimal& quantity) {
    QString text = quantity.toString();
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text;
}

/// The quantity field takes digits and one "." only: a second point is
/// refused as it is typed, so a typo cannot save 0 and delete the line.
inline bool lineQuantityTextAccepted(const QString& text) {
    int points = 0;
    for (const QChar c : text) {
        if (c == u'.') {
            if (++points > 1) return false;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

/// The quantity field's value: the trimmed text as a decimal, 0 when unreadable.
inline Decimal lineQuantityOfText(const QString& text) {
    const QString trimmed = text.trimmed();
    return Decimal::tryParse(trimmed).value_or(Decimal(0));
}

/// The quantity keypad's entry: the typed text, the error under it and
/// whether the first key replaces the shown quantity.
struct LineQuantityEntry {
    QString value;
    QString error;
    bool fresh = true;

    static LineQuantityEntry startingAt(const Decimal& quantity) {
        return LineQuantityEntry{lineQuantityLabel(quantity.abs()), {}, true};
    }
};

inline void lineQuantityKey(LineQuantityEntry& entry, const QString& key) {
    entry.error.clear();
    if (key == QLatin1String("<")) {
        entry.fresh = false;
        entry.value.chop(1);
        return;
    }
    if (entry.fresh) {
        entry.fresh = false;
        entry.value.clear();
    }
    if (key == QLatin1String(".")) {
        if (!entry.value.contains(QLatin1Char('.'))) entry.value = (entry.value.isEmpty() ? QStringLiteral("0") : entry.value) + QLatin1Char('.');
    } else if (entry.value == QLatin1String("0")) {
        entry.value = key;
    } else {
        entry.value += key;
    }
}

/// Save: the quantity (negated for a return line) when above 0; else the
/// error text is set and none is given.
inline std::optional<Decimal> submitLineQuantity(LineQuantityEntry& entry, bool negative, const QString& errorText) {
    QString text = entry.value;
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    const Decimal quantity = lineQuantityOfText(text);
    if (quantity > Decimal(0)) return negative ? -quantity : quantity;
    entry.error = errorText;
    return std::nullopt;
}

/// The line's custom fields after the dialog: its values, with each edited
/// field that has a definition stored normalised when valid, removed when
/// emptied, and left as it was when the text is invalid otherwise.
inline OrderedTextMap lineFieldsResult(const OrderedTextMap& current, const OrderedTextMap& edited,
                                       const std::vector<CustomFieldDef>& definitions) {
    OrderedTextMap result = current;
    for (const auto& entry : edited) {
        // Named, not bound: a lambda may not capture a structured binding
        // on every compiler we build with.
        const QString& fieldId = entry.first;
        const QString& text = entry.second;
        const auto def = std::find_if(definitions.begin(), definitions.end(),
                                      [&](const CustomFieldDef& d) { return d.customFieldId == fieldId; });
        if (def == definitions.end()) continue;
        const CustomFieldCheck check = validateCustomFieldValue(*def, text);
        if (check.value) {
            result.insert(fieldId, *check.value);
        } else if (check.error == QLatin1String("empty")) {
            result.remove(fieldId);
        }
    }
    return result;
}

/// Applies a LineEdit to the cart's line: its custom fields, then the
/// quantity when the stock check agrees, then the note while the line still
/// exists (a return line keeps its note too).
inline QCoro::Task<void> applyLineEdit(CurrentSale& cart, QString lineId, LineEdit edit,
                                       std::function<QCoro::Task<bool>(const QString&, const Decimal&)> inStock) {
    if (edit.customFields) cart.setLineCustomFields(lineId, *edit.customFields);
    if (co_await inStock(lineId, edit.quantity)) cart.setLineQuantity(lineId, edit.quantity);
    const auto& lines = cart.state().details;
    const bool stillThere =
        std::any_of(lines.begin(), lines.end(), [&](const SaleLine& line) { return line.id == lineId; });
    if (stillThere) cart.setLineNote(lineId, edit.note);
}

}  // namespace vyk
