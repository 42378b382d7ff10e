/*
 * Builds the hotline text: " 0901 ", an absent second number and "0902" give "0901-0902"; no
 * numbers give an empty string.
 */
#include "domain/catalog/location_info.h"

namespace vyk {

QString LocationInfo::hotline() const {
    QStringList numbers;
    for (const auto* number : {&mobile, &mobileExt1, &mobileExt2}) {
        const QString trimmed = number->value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) numbers << trimmed;
    }
    return numbers.join(QLatin1Char('-'));
}

}  // namespace vyk
