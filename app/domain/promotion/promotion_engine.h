#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/promotion/promotion_program.h"
#include "domain/promotion/reduction_promotion.h"

namespace vyk {

/// Answers which promotion applies to a product line and to an invoice total,
/// from the active programs of the signed-in location. The programs are
/// parsed once when they are set (dates, daily windows, category and product
/// id lists), so a lookup costs a few comparisons per candidate program.
///
/// The list order decides: the first program that applies wins. Date and time
/// bounds are inclusive; a daily window that ends before it begins (overnight)
/// never matches. A program whose date or time text cannot be read never
/// applies, and is reported once per process ("promotion time-of-day check
/// failed", tag "core").
class PromotionEngine {
public:
    PromotionEngine();
    explicit PromotionEngine(std::vector<PromotionProgram> programs);
    ~PromotionEngine();
    PromotionEngine(const PromotionEngine&);
    PromotionEngine& operator=(const PromotionEngine&);

    /// Replaces the whole list (the loader's order is kept).
    void setPromotions(std::vector<PromotionProgram> programs);
    const std::vector<PromotionProgram>& promotions() const;

    /// The reduction of the first product program (discountType "1") in time,
    /// in scope for the customer's category and listing the product; the zero
    /// promotion when none does. `at` is now when absent.
    ReductionPromotion getProductPromotion(const QString& productId, const QString& customerCategoryId,
                                           const std::optional<DateTime>& at = std::nullopt) const;

    /// The first invoice program (discountType "0") in time and in scope whose
    /// minimum the total reaches. nullopt when no invoice program is in time
    /// and scope at all; the zero promotion when some are but no minimum is
    /// reached. `time` is now when absent.
    std::optional<ReductionPromotion> getInvoicePromotion(const Decimal& total, const std::optional<DateTime>& time,
                                                          const QString& customerCategoryId) const;

    /// Whether the program's dates and daily window hold at `time` (now when absent).
    static bool _isPromotionTime(const PromotionProgram& program, const std::optional<DateTime>& time);
    /// Seconds since local midnight; sub-second parts are ignored.
    static std::int64_t _timeOfDay(const DateTime& t);
    /// nullopt for blank text; otherwise the ISO-8601 date-time in local time.
    /// Throws std::invalid_argument for text that does not parse.
    static std::optional<DateTime> _localOrNull(const QString& text);
    /// A daily bound as seconds since local midnight: a time of day alone
    /// ("HH:mm", "HH:mm:ss", "HH:mm:ss.zzz") is read as that time; any other
    /// text as `_localOrNull` reads it. nullopt for blank text; throws
    /// std::invalid_argument for text that is neither.
    static std::optional<std::int64_t> _secondOfDayOrNull(const QString& text);
    /// Whether one of the comma-separated pieces equals `value` exactly.
    static bool _containList(const QString& list, const QString& value);
    /// Whether the program applies to a customer of this category.
    static bool _isCustomerValid(const PromotionProgram& program, const QString& customerCategoryId);

private:
    struct State;
    std::shared_ptr<const State> _state;
};

}  // namespace vyk
