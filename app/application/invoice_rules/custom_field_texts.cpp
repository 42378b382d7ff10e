/*
 * Turns custom-field data into text for the cashier: a message for an error code, a summary for a
 * cart line, and lines for a customer. The two field texts walk the bundle's fields rather than
 * the stored values, so the bundle sets the order, and a value whose field the bundle lacks is not
 * shown.
 */
#include "application/invoice_rules/custom_field_texts.h"

#include "domain/custom_fields/custom_field_def.h"
#include "domain/custom_fields/custom_field_value.h"
#include "domain/rules/rule_bundle.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

std::optional<QString> customFieldErrorText(const std::optional<QString>& code) {
    if (!code || *code == u"empty") return std::nullopt;
    if (*code == u"too_long") {
        return pickText(QStringLiteral("Tối đa 200 ký tự."), QStringLiteral("At most 200 characters."),
                        QStringLiteral("200 caractères au maximum."));
    }
    // Three different codes share one message, since it states both limits a number must keep.
    if (*code == u"not_number" || *code == u"scale" || *code == u"out_of_range") {
        return pickText(QStringLiteral("Nhập số, tối đa 4 chữ số thập phân."),
                        QStringLiteral("Enter a number with at most 4 decimal places."),
                        QStringLiteral("Saisissez un nombre avec 4 décimales au maximum."));
    }
    if (*code == u"date_invalid") {
        return pickText(QStringLiteral("Ngày không hợp lệ."), QStringLiteral("Invalid date."),
                        QStringLiteral("Date non valide."));
    }
    // Every code not handled above ends here, so a new code shows this list message until it gets
    // its own branch.
    return pickText(QStringLiteral("Chọn một giá trị trong danh sách."), QStringLiteral("Pick a value from the list."),
                    QStringLiteral("Choisissez une valeur dans la liste."));
}

QString lineCustomFieldSummary(const std::optional<RuleBundle>& bundle, const SaleLine& line) {
    if (!bundle || line.customFields.isEmpty()) return {};
    QStringList pieces;
    for (const auto& field : bundle->lineFields()) {
        const QString value = line.customFields.value(field.customFieldId).value_or(QString());
        // A field absent from the line and one stored as empty text are treated alike: neither
        // leaves a bare "name: " behind.
        if (value.isEmpty()) continue;
        pieces << field.fieldName + QStringLiteral(": ") + formatCustomFieldValue(field, value);
    }
    return pieces.join(QStringLiteral(" · "));
}

QStringList customerFieldsLines(bool featureOn, const std::optional<RuleBundle>& bundle,
                                const SaleDocument& document, const QStringList& storedLines) {
    if (document.customerId.trimmed().isEmpty() || document.isDefaultCustomer || !featureOn || !bundle) return {};
    const auto fields = bundle->customerFields();
    if (fields.empty()) return {};
    QStringList lines = storedLines;
    if (!document.customerFields.isEmpty()) {
        QStringList ownNames;
        for (const auto& field : fields) {
            // The ": " belongs to the prefix, so a field named "Tax" does not remove the stored
            // line "Tax code: 12".
            if (document.customerFields.contains(field.customFieldId)) ownNames << field.fieldName + QStringLiteral(": ");
        }
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const QString& line) {
                                       return std::any_of(ownNames.begin(), ownNames.end(), [&](const QString& name) {
                                           return line.startsWith(name);
                                       });
                                   }),
                    lines.end());
        // With stored lines "Size: S" and "Zone: A" and a document value L for Size, the stored
        // Size line is gone by now and the result is "Zone: A", "Size: L". A field the document
        // holds as empty text loses its stored line and gets no new one.
        for (const auto& field : fields) {
            const QString value = document.customerFields.value(field.customFieldId).value_or(QString());
            if (!value.isEmpty()) lines << field.fieldName + QStringLiteral(": ") + formatCustomFieldValue(field, value);
        }
    }
    return lines;
}

}  // namespace vyk
