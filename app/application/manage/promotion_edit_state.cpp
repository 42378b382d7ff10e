/*
 * Holds the values of a promotion form from opening to saving. The constructor fills _initial from
 * the stored program or from defaults and copies it to the public fields, which the form then
 * edits. save runs validate, builds a PromotionProgram through program and hands it to the given
 * store callback, leaving its result in _saving, _error and _fieldErrors. Number fields stay text
 * until program turns them into decimals.
 */
#include "application/manage/promotion_edit_state.h"

#include <exception>

#include "application/manage/manage_form_numbers.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

constexpr qint64 kPromotionDefaultSpanSeconds = 2'592'000;  // 30 days

// Tries the first ten characters as an ISO date, so "2024-05-01 08:30" gives 1 May 2024, then the
// whole text as an ISO date and time. Blank or unreadable text gives an invalid date, which the
// constructor replaces.
QDate promotionEditDateOf(const QString& stored) {
    const QString text = stored.trimmed();
    if (text.isEmpty()) return {};
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid()) date = QDateTime::fromString(text, Qt::ISODate).date();
    return date;
}

QString promotionEditDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

PromotionEditState::PromotionEditState(std::optional<PromotionProgram> existing, QString accountPrefix, Clock clock,
                                       IdSource newId)
    : _existing(std::move(existing)), _accountPrefix(std::move(accountPrefix)), _newId(std::move(newId)) {
    // The clock is read once and not kept, so both default dates come from the same moment. It
    // must be callable, as an empty std::function throws here.
    const QDateTime now = clock();
    const QDate today = now.date();
    // 2,592,000 seconds are 30 days of 86,400, so noon on 1 March leads to 31 March.
    const QDate later = now.addSecs(kPromotionDefaultSpanSeconds).date();
    if (_existing) {
        _initial.name = _existing->promotionName.value_or(QString());
        _initial.minAmount = manageFormNumberText(_existing->buyMinimumAmount);
        _initial.amount = manageFormNumberText(_existing->discountAmount);
        _initial.percent = manageFormNumberText(_existing->discountPercent);
        _initial.detailIds = _existing->detailIds.value_or(QString());
        _initial.discountType = _existing->discountType.isEmpty() ? QStringLiteral("0") : _existing->discountType;
        const QDate begin = promotionEditDateOf(_existing->beginDate);
        const QDate end = promotionEditDateOf(_existing->endDate);
        // A stored program without a readable date takes the default one, and saving then writes
        // that default.
        _initial.begin = begin.isValid() ? begin : today;
        _initial.end = end.isValid() ? end : later;
    } else {
        _initial.minAmount = _initial.amount = _initial.percent = QStringLiteral("0");
        _initial.begin = today;
        _initial.end = later;
    }
    fields = _initial;
}

QString PromotionEditState::title(const AppLocalizations& l) const {
    return isNew() ? l.pick(QStringLiteral("Thêm khuyến mãi"), QStringLiteral("Add promotion"),
                            QStringLiteral("Ajouter une promotion"))
                   : l.pick(QStringLiteral("Sửa khuyến mãi"), QStringLiteral("Edit promotion"),
                            QStringLiteral("Modifier la promotion"));
}

// Accepts text that is still being typed: empty, "." and "12." pass, while a sign, a space or
// "1.2.3" does not.
bool PromotionEditState::acceptsNumberText(const QString& text) {
    int points = 0;
    for (const QChar c : text) {
        // isDigit is also true for digits of other scripts, so the range check keeps only ASCII
        // ones.
        if (c == u'.') {
            if (++points > 1) return false;
        } else if (!c.isDigit() || c.unicode() > 0x7f) {
            return false;
        }
    }
    return true;
}

Decimal PromotionEditState::numberOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return Decimal{};
    return Decimal::tryParse(trimmed).value_or(Decimal{});
}

PromotionEditErrors PromotionEditState::validate(const AppLocalizations& l) const {
    PromotionEditErrors errors;
    if (fields.name.trimmed().isEmpty()) errors.name = manageRequiredText(l);
    // Above 100 % the discount exceeds the price and a sale becomes a refund.
    if (numberOf(fields.percent) > Decimal(100)) {
        errors.percent =
            l.pick(QStringLiteral("Tối đa 100%"), QStringLiteral("At most 100%"), QStringLiteral("100 % au maximum"));
    }
    return errors;
}

PromotionProgram PromotionEditState::program() {
    // An edit starts from the stored program so the customer restriction and
    // the daily hours it carries stay as they were.
    PromotionProgram out = _existing.value_or(PromotionProgram{
        .objectType = QStringLiteral("0"),
        .objectIds = std::nullopt,
        .beginTime = QStringLiteral("00:00"),
        .endTime = QStringLiteral("23:59"),
    });
    if (!_existing) {
        // The id is drawn once and kept, so saving again after a failure stores the same promotion
        // id instead of a second one. This is why program is not const.
        if (!_freshId) _freshId = _newId(_accountPrefix);
        out.promotionId = *_freshId;
    }
    out.promotionName = fields.name.trimmed();
    out.discountType = fields.discountType.isEmpty() ? QStringLiteral("0") : fields.discountType;
    // Product ids are kept only for type "1"; switching a promotion to another type drops them
    // from the stored program.
    out.detailIds = showsDetailIds() ? std::optional<QString>(fields.detailIds.trimmed()) : std::nullopt;
    out.beginDate = promotionEditDateText(fields.begin);
    out.endDate = promotionEditDateText(fields.end);
    out.buyMinimumAmount = numberOf(fields.minAmount);
    out.discountAmount = numberOf(fields.amount);
    out.discountPercent = numberOf(fields.percent);
    return out;
}

// Field errors are refreshed on each attempt that is not Busy, and nothing is stored while one
// remains.
ManageSaveOutcome PromotionEditState::save(const StoreProgram& store, const AppLocalizations& l) {
    if (_saving) return ManageSaveOutcome::Busy;
    _fieldErrors = validate(l);
    if (!_fieldErrors.ok()) return ManageSaveOutcome::Invalid;
    // Stays set after a success, so a further call returns Busy; a caught failure clears it to
    // allow another try.
    _saving = true;
    _error.clear();
    try {
        // The callback runs synchronously: returning counts as stored, and a failure has to be
        // thrown as a std::exception to reach _error.
        store(program());
    } catch (const std::exception& error) {
        _saving = false;
        _error = manageErrorText(l, QString::fromStdString(error.what()));
        return ManageSaveOutcome::Failed;
    }
    return ManageSaveOutcome::Saved;
}

}  // namespace vyk
