#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>

#include "application/manage/product_edit_state.h"
#include "domain/promotion/promotion_program.h"

namespace vyk {

class AppLocalizations;

struct PromotionEditFields {
    QString name, minAmount, amount, percent, detailIds;
    QString discountType = QStringLiteral("0");  ///< "0" whole order, "1" listed products
    QDate begin, end;

    bool operator==(const PromotionEditFields&) const = default;
};

struct PromotionEditErrors {
    QString name, percent;
    bool ok() const { return name.isEmpty() && percent.isEmpty(); }
};

/// The promotion dialog without widgets. An edit keeps what the form does not
/// show (customer object type and ids, daily hours); a percentage above 100
/// is refused. The clock and the id source are injected.
class PromotionEditState {
public:
    using Clock = std::function<QDateTime()>;
    using IdSource = std::function<QString(const QString& prefix)>;
    using StoreProgram = std::function<void(const PromotionProgram&)>;

    PromotionEditState(std::optional<PromotionProgram> existing, QString accountPrefix, Clock clock, IdSource newId);

    PromotionEditFields fields;

    bool isNew() const { return !_existing.has_value(); }
    bool showsDetailIds() const { return fields.discountType == QLatin1String("1"); }
    QString title(const AppLocalizations& l) const;
    const PromotionEditFields& initial() const { return _initial; }

    /// Whether a number field may take this text: digits and one point.
    static bool acceptsNumberText(const QString& text);
    /// A number field's text as a decimal; blank or unreadable is 0.
    static Decimal numberOf(const QString& text);

    PromotionEditErrors validate(const AppLocalizations& l) const;
    PromotionProgram program();

    bool saving() const { return _saving; }
    const QString& errorText() const { return _error; }
    const PromotionEditErrors& fieldErrors() const { return _fieldErrors; }

    ManageSaveOutcome save(const StoreProgram& store, const AppLocalizations& l);

private:
    std::optional<PromotionProgram> _existing;
    QString _accountPrefix;
    IdSource _newId;
    PromotionEditFields _initial;
    std::optional<QString> _freshId;
    bool _saving = false;
    QString _error;
    PromotionEditErrors _fieldErrors;
};

}  // namespace vyk
