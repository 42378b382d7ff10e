/*
 * Turns typed text into the text to store, and stored text into the text to show, depending on the
 * field's type. validateCustomFieldValue trims, refuses empty input and hands numbers and dates to
 * their own checkers. formatCustomFieldValue takes the normalised form apart again without
 * repeating the range checks. Both directions share isPlainNumber and the ISO date pattern, so
 * they agree on the stored form. A type other than number, date or choice is handled as plain
 * text.
 */
#include "domain/custom_fields/custom_field_value.h"

#include <QDate>
#include <QRegularExpression>

#include "domain/decimal.h"

namespace vyk {

namespace {

constexpr int kMaxTextLength = 200;
constexpr int kMaxFractionDigits = 4;

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

/// "^-?\d+(\.\d+)?$" with ASCII digits.
bool isPlainNumber(QStringView text) {
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype integerStart = i;
    while (i < text.size() && isAsciiDigit(text[i])) ++i;
    // At least one digit must precede the point, so ".5" and "-" fail; the last test likewise
    // refuses "5." and trailing characters.
    if (i == integerStart) return false;
    if (i == text.size()) return true;
    if (text[i] != u'.') return false;
    const qsizetype fractionStart = ++i;
    while (i < text.size() && isAsciiDigit(text[i])) ++i;
    return i > fractionStart && i == text.size();
}

const QRegularExpression& isoDatePattern() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    return pattern;
}

const QRegularExpression& vietnameseDatePattern() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{1,2})/(\\d{1,2})/(\\d{4})")));
    return pattern;
}

CustomFieldCheck checkNumber(QString text) {
    text.remove(u' ');
    // The comma decides how dots are read: "1.234,50" becomes 1234.50, while "1.234" without a
    // comma keeps its dot as decimal mark. Two commas leave two points, which isPlainNumber
    // refuses.
    if (text.contains(u',')) {
        // Vietnamese form: "." groups thousands, "," is the decimal mark.
        text.remove(u'.');
        text.replace(u',', u'.');
    }
    if (!isPlainNumber(text)) return CustomFieldCheck::notNumber();
    const qsizetype point = text.indexOf(u'.');
    // Trailing zeros do not count as places: "1.500000" has one and passes, "1.00001" has five and
    // fails.
    if (point >= 0) {
        qsizetype end = text.size();
        while (end > point + 1 && text.at(end - 1) == u'0') --end;
        if (end - point - 1 > kMaxFractionDigits) return CustomFieldCheck::scale();
    }
    static const Decimal limit = Decimal::parse(std::string_view("999999999.9999"));
    const Decimal number = Decimal::parse(text);
    if (number.abs() > limit) return CustomFieldCheck::outOfRange();
    // Going through Decimal also drops needless zeros, so "007.50" is stored as "7.5".
    return CustomFieldCheck::valid(number.toString());
}

CustomFieldCheck checkDate(const QString& text) {
    int year = 0;
    int month = 0;
    int day = 0;
    if (const auto iso = isoDatePattern().match(text); iso.hasMatch()) {
        year = iso.captured(1).toInt();
        month = iso.captured(2).toInt();
        day = iso.captured(3).toInt();
    } else if (const auto vn = vietnameseDatePattern().match(text); vn.hasMatch()) {
        year = vn.captured(3).toInt();
        month = vn.captured(2).toInt();
        day = vn.captured(1).toInt();
    } else {
        return CustomFieldCheck::dateInvalid();
    }
    // The patterns check digits and separators alone; QDate refuses days that do not exist, such
    // as 30 February.
    if (year < 1900 || year > 2099 || !QDate::isValid(year, month, day)) return CustomFieldCheck::dateInvalid();
    // Padding gives both input forms the same stored text: 5/3/2024 becomes 2024-03-05.
    return CustomFieldCheck::valid(QStringLiteral("%1-%2-%3")
                                       .arg(year, 4, 10, QLatin1Char('0'))
                                       .arg(month, 2, 10, QLatin1Char('0'))
                                       .arg(day, 2, 10, QLatin1Char('0')));
}

qsizetype codePointCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts as one character; a lone surrogate also counts as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

QString groupThousands(QStringView digits) {
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits left are a multiple of three: 1234567 gets one before the
        // 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) result.append(u'.');
        result.append(digits[i]);
    }
    return result;
}

}  // namespace

CustomFieldCheck validateCustomFieldValue(const CustomFieldDef& field, const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) return CustomFieldCheck::empty();
    if (field.fieldType == u"number") return checkNumber(trimmed);
    if (field.fieldType == u"date") return checkDate(trimmed);
    if (field.fieldType == u"choice") {
        // Keys must match exactly, case included.
        for (const CustomFieldOption& option : field.options)
            if (!option.archived && option.key == trimmed) return CustomFieldCheck::valid(trimmed);
        return CustomFieldCheck::optionUnknown();
    }
    if (codePointCount(trimmed) > kMaxTextLength) return CustomFieldCheck::tooLong();
    return CustomFieldCheck::valid(trimmed);
}

QString formatCustomFieldValue(const CustomFieldDef& field, const QString& stored) {
    if (field.fieldType == u"number") {
        if (!isPlainNumber(stored)) return stored;
        const bool negative = stored.startsWith(u'-');
        // The sign is set aside before grouping; otherwise "-123" would come out as "-.123".
        const QStringView body = QStringView(stored).mid(negative ? 1 : 0);
        const qsizetype point = body.indexOf(u'.');
        QString result = negative ? QStringLiteral("-") : QString();
        result += groupThousands(point < 0 ? body : body.left(point));
        if (point >= 0) result += u',' + body.mid(point + 1).toString();
        return result;
    }
    if (field.fieldType == u"date") {
        const auto iso = isoDatePattern().match(stored);
        if (!iso.hasMatch()) return stored;
        return iso.captured(3) + u'/' + iso.captured(2) + u'/' + iso.captured(1);
    }
    if (field.fieldType == u"choice") {
        // Archived options take part here, unlike in validation.
        for (const CustomFieldOption& option : field.options)
            if (option.key == stored) return option.label;
        return stored;
    }
    return stored;
}

}  // namespace vyk
