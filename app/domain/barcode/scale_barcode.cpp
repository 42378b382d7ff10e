/*
 * Reads weighing-scale labels and matches them to products. parse() checks length, digits, prefix
 * and check digit before it cuts out fields, and resolve() builds on it, so a text that fails a
 * check never reaches the product list.
 */
#include "domain/barcode/scale_barcode.h"

namespace vyk {

namespace {

constexpr qsizetype kLength = 13;

bool isEan13CheckValid(QStringView digits) {
    int sum = 0;
    for (qsizetype i = 0; i < 12; ++i) {
        const int digit = digits[i].unicode() - u'0';
        // Positions with an odd index weigh three. For 201234501250 the sum is 17 + 3 * 8 = 41, so
        // the check digit is 9.
        sum += (i % 2 == 0) ? digit : 3 * digit;
    }
    const int r = sum % 10;
    // A remainder of 0 needs its own case, as 10 - 0 is not a single digit.
    const int expected = r == 0 ? 0 : 10 - r;
    return digits[12].unicode() - u'0' == expected;
}

/// "12" + "." + "50" read as a decimal.
Decimal decimalOf(QStringView integerDigits, QStringView fractionDigits) {
    return Decimal::parse(integerDigits.toString() + u'.' + fractionDigits.toString());
}

}  // namespace

const Decimal& ScaleBarcode::_vndCoefficient() {
    static const Decimal coefficient(10000);
    return coefficient;
}

std::optional<ScaleBarcode> ScaleBarcode::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() != kLength) return std::nullopt;
    for (QChar c : trimmed)
        if (c < u'0' || c > u'9') return std::nullopt;

    const QStringView digits(trimmed);
    const QStringView prefix = digits.left(2);
    const bool priceLabel = prefix == u"02" || prefix == u"20";
    const bool weightLabel = prefix == u"23" || prefix == u"26" || prefix == u"29";
    if (!priceLabel && !weightLabel) return std::nullopt;
    if (!isEan13CheckValid(digits)) return std::nullopt;

    ScaleBarcode label;
    label.itemCode = digits.mid(2, 5).toString();
    // Price digits 1250 read as 12.50 and give 125000 dong; weight digits 01255 read as 01.255 and
    // round to 1.26 kg.
    if (priceLabel)
        label.price = decimalOf(digits.mid(8, 2), digits.mid(10, 2)) * _vndCoefficient();
    else
        label.weight = decimalOf(digits.mid(7, 2), digits.mid(9, 3)).round(2);
    return label;
}

std::optional<ScaleHit> ScaleBarcode::resolve(const QString& text, const std::vector<Product>& products) {
    const auto label = parse(text);
    if (!label) return std::nullopt;
    for (const Product& product : products) {
        if (product.productCode != label->itemCode) continue;
        return ScaleHit{.product = product, .quantity = label->weight.value_or(Decimal(1)), .price = label->price};
    }
    return std::nullopt;
}

}  // namespace vyk
