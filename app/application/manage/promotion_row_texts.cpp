/*
 * Builds the localized texts that describe a promotion in a list and in the delete question. The
 * subtitle joins a type label, a discount label and the two dates as stored, for example "By
 * product · 10.0% off · 2024-05-01→2024-05-31".
 */
#include "application/manage/promotion_row_texts.h"

#include <cmath>

#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// "0", an empty type and any unknown one all fall through to the invoice label.
QString promotionRowTypeLabel(const QString& type, const AppLocalizations& l) {
    if (type == QLatin1String("1")) {
        return l.pick(QStringLiteral("Theo sản phẩm"), QStringLiteral("By product"), QStringLiteral("Par produit"));
    }
    if (type == QLatin1String("2")) {
        return l.pick(QStringLiteral("Theo nhóm"), QStringLiteral("By category"), QStringLiteral("Par catégorie"));
    }
    return l.pick(QStringLiteral("Theo đơn"), QStringLiteral("By invoice"), QStringLiteral("Par facture"));
}

/// A floating-point number with at least one decimal: 10 gives "10.0".
QString promotionRowPercentText(double value) {
    // Fifteen significant digits hide binary rounding noise, so 12.5 stays "12.5". Text with an
    // exponent gets no ".0", which would make it unreadable as a number.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

QString promotionRowDiscountLabel(const PromotionProgram& program, const AppLocalizations& l) {
    const double percent = program.discountPercent.toString().toDouble();
    // A positive percentage wins and the amount is then not shown; the amount serves only when the
    // percentage is zero or below.
    if (percent > 0) {
        const QString n = promotionRowPercentText(percent);
        return l.pick(QStringLiteral("Giảm ") + n + u'%', n + QStringLiteral("% off"),
                      QStringLiteral("Remise de ") + n + QStringLiteral(" %"));
    }
    // Rounds to whole đ, halves away from zero: 1500.5 gives "1501".
    const QString n = QString::number(std::llround(program.discountAmount.toString().toDouble()));
    return l.pick(QStringLiteral("Giảm ") + n + QStringLiteral("đ"), n + QStringLiteral("đ off"),
                  QStringLiteral("Remise de ") + n + QStringLiteral(" đ"));
}

}  // namespace

QString promotionRowTitle(const PromotionProgram& program, const AppLocalizations& l) {
    // A missing name and an empty one are treated alike; a name of only spaces is shown as it is.
    if (program.promotionName && !program.promotionName->isEmpty()) return *program.promotionName;
    return l.pick(QStringLiteral("KM "), QStringLiteral("Promo "), QStringLiteral("Promo ")) + program.promotionId;
}

QString promotionRowSubtitle(const PromotionProgram& program, const AppLocalizations& l) {
    return promotionRowTypeLabel(program.discountType, l) + QStringLiteral(" · ") +
           promotionRowDiscountLabel(program, l) + QStringLiteral(" · ") + program.beginDate + QStringLiteral("→") +
           program.endDate;
}

QString promotionRowDeleteName(const PromotionProgram& program) {
    if (program.promotionName && !program.promotionName->isEmpty()) return *program.promotionName;
    return program.promotionId;
}

}  // namespace vyk
