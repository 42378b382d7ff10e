#include "domain/promotion/promotion_engine.h"

#include <mutex>
#include <stdexcept>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "domain/log.h"

namespace vyk {

namespace {

// A local calendar day as yyyymmdd, so days compare as integers.
int dayNumber(const DateTime::Fields& f) {
    return f.year * 10000 + f.month * 100 + f.day;
}

std::int64_t secondsOfDay(const DateTime::Fields& f) {
    return std::int64_t{f.hour} * 3600 + std::int64_t{f.minute} * 60 + f.second;
}

// The moment a lookup is judged at, in local calendar terms.
struct Moment {
    int day;
    std::int64_t second;

    // Reading the local calendar fields asks the system for the zone offset,
    // which costs more than a whole lookup; within one second the answer is
    // the same, so the last one is kept.
    static Moment of(const std::optional<DateTime>& time) {
        const std::int64_t micros = (time ? *time : DateTime::now()).microsecondsSinceEpoch();
        const std::int64_t second = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
        thread_local std::optional<std::pair<std::int64_t, Moment>> last;
        if (last && last->first == second) return last->second;
        const auto fields = DateTime::fromMicrosecondsSinceEpoch(second * 1000000, false).fields();
        const Moment moment{dayNumber(fields), secondsOfDay(fields)};
        last.emplace(second, moment);
        return moment;
    }
};

// A program with its texts read once.
struct CompiledProgram {
    const PromotionProgram* program = nullptr;
    std::optional<QString> badTime;  ///< why its dates or times cannot be read
    std::optional<int> beginDay;
    std::optional<int> endDay;
    std::optional<std::int64_t> beginSecond;
    std::optional<std::int64_t> endSecond;
    bool everyCustomer = false;
    QSet<QString> categories;  ///< exact pieces of objectIds (may hold "")

    static CompiledProgram compile(const PromotionProgram& program) {
        CompiledProgram c;
        c.program = &program;
        try {
            const auto bd = PromotionEngine::_localOrNull(program.beginDate);
            const auto ed = PromotionEngine::_localOrNull(program.endDate);
            if (bd) c.beginDay = dayNumber(bd->fields());
            if (ed) c.endDay = dayNumber(ed->fields());
            c.beginSecond = PromotionEngine::_secondOfDayOrNull(program.beginTime);
            c.endSecond = PromotionEngine::_secondOfDayOrNull(program.endTime);
        } catch (const std::exception& error) {
            c.badTime = QString::fromStdString(error.what());
        }
        c.everyCustomer = program.objectType == QLatin1String("0");
        const QString objectIds = program.objectIds.value_or(QString());
        if (!c.everyCustomer && !objectIds.isEmpty()) {
            const auto pieces = objectIds.split(QLatin1Char(','));
            c.categories = QSet<QString>(pieces.begin(), pieces.end());
        }
        return c;
    }

    bool inScope(const QString& categoryId) const { return everyCustomer || categories.contains(categoryId); }

    bool inTime(const Moment& at) const {
        if (badTime) {
            reportBadTime();
            return false;
        }
        if (beginDay && at.day < *beginDay) return false;
        if (endDay && at.day > *endDay) return false;
        if (beginSecond && at.second < *beginSecond) return false;
        if (endSecond && *endSecond < at.second) return false;
        return true;
    }

    ReductionPromotion reduction() const { return {program->discountAmount, program->discountPercent}; }

    // Each program with an unreadable time is reported once per process.
    void reportBadTime() const {
        static std::mutex mutex;
        static QSet<QString> loggedBadTime;
        {
            const std::lock_guard lock(mutex);
            if (loggedBadTime.contains(program->promotionId)) return;
            loggedBadTime.insert(program->promotionId);
        }
        log::warn(QStringLiteral("core"), QStringLiteral("promotion time-of-day check failed"),
                  QStringLiteral("promotion %1: %2").arg(program->promotionId, *badTime));
    }
};

}  // namespace

struct PromotionEngine::State {
    std::vector<PromotionProgram> programs;
    std::vector<CompiledProgram> compiled;
    /// Product id → product programs listing it, in list order.
    QHash<QString, std::vector<std::size_t>> productPrograms;
    /// Invoice programs, in list order.
    std::vector<std::size_t> invoicePrograms;

    explicit State(std::vector<PromotionProgram> list) : programs(std::move(list)) {
        compiled.reserve(programs.size());
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const PromotionProgram& program = programs[i];
            compiled.push_back(CompiledProgram::compile(program));
            if (program.discountType == QLatin1String("0")) {
                invoicePrograms.push_back(i);
            } else if (program.discountType == QLatin1String("1")) {
                const QString detailIds = program.detailIds.value_or(QString());
                if (detailIds.isEmpty()) continue;
                for (const auto& piece : detailIds.split(QLatin1Char(','))) {
                    auto& indices = productPrograms[piece];
                    if (indices.empty() || indices.back() != i) indices.push_back(i);
                }
            }
        }
    }
};

PromotionEngine::PromotionEngine() : _state(std::make_shared<const State>(std::vector<PromotionProgram>{})) {}
PromotionEngine::PromotionEngine(std::vector<PromotionProgram> programs)
    : _state(std::make_shared<const State>(std::move(programs))) {}
PromotionEngine::~PromotionEngine() = default;
PromotionEngine::PromotionEngine(const PromotionEngine&) = default;
PromotionEngine& PromotionEngine::operator=(const PromotionEngine&) = default;

void PromotionEngine::setPromotions(std::vector<PromotionProgram> programs) {
    _state = std::make_shared<const State>(std::move(programs));
}

const std::vector<PromotionProgram>& PromotionEngine::promotions() const {
    return _state->programs;
}

ReductionPromotion PromotionEngine::getProductPromotion(const QString& productId, const QString& customerCategoryId,
                                                        const std::optional<DateTime>& at) const {
    const auto state = _state;
    if (state->programs.empty()) return ReductionPromotion::zero();
    const auto it = state->productPrograms.constFind(productId);
    if (it == state->productPrograms.cend()) return ReductionPromotion::zero();
    const Moment moment = Moment::of(at);
    for (const std::size_t index : *it) {
        const CompiledProgram& program = state->compiled[index];
        if (!program.inTime(moment) || !program.inScope(customerCategoryId)) continue;
        return program.reduction();
    }
    return ReductionPromotion::zero();
}

std::optional<ReductionPromotion> PromotionEngine::getInvoicePromotion(const Decimal& total,
                                                                       const std::optional<DateTime>& time,
                                                                       const QString& customerCategoryId) const {
    const auto state = _state;
    if (state->invoicePrograms.empty()) return std::nullopt;
    const Moment moment = Moment::of(time);
    std::optional<ReductionPromotion> result;
    for (const std::size_t index : state->invoicePrograms) {
        const CompiledProgram& program = state->compiled[index];
        if (!program.inTime(moment) || !program.inScope(customerCategoryId)) continue;
        if (total >= program.program->buyMinimumAmount) return program.reduction();
        result = ReductionPromotion::zero();
    }
    return result;
}

bool PromotionEngine::_isPromotionTime(const PromotionProgram& program, const std::optional<DateTime>& time) {
    return CompiledProgram::compile(program).inTime(Moment::of(time));
}

std::int64_t PromotionEngine::_timeOfDay(const DateTime& t) {
    return secondsOfDay(t.fields());
}

std::optional<DateTime> PromotionEngine::_localOrNull(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const auto parsed = DateTime::tryParse(text);
    if (!parsed) throw std::invalid_argument("cannot read \"" + text.left(64).toStdString() + "\" as a date-time");
    return parsed->toLocal();
}

std::optional<std::int64_t> PromotionEngine::_secondOfDayOrNull(const QString& text) {
    // The terminal's own promotion form keeps its daily window as "00:00" and
    // "23:59"; the stores send whole date-times of which the time counts.
    static const QRegularExpression timeOfDay(QStringLiteral(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d{1,6})?)?\s*$)"));
    const QRegularExpressionMatch match = timeOfDay.match(text);
    if (match.hasMatch()) {
        const int hours = match.captured(1).toInt();
        const int minutes = match.captured(2).toInt();
        const int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
        if (hours > 23 || minutes > 59 || seconds > 59)
            throw std::invalid_argument("cannot read \"" + text.left(64).toStdString() + "\" as a time of day");
        return std::int64_t(hours) * 3600 + minutes * 60 + seconds;
    }
    const auto moment = _localOrNull(text);
    if (!moment) return std::nullopt;
    return _timeOfDay(*moment);
}

bool PromotionEngine::_containList(const QString& list, const QString& value) {
    for (const auto piece : QStringView(list).split(QLatin1Char(',')))
        if (piece == value) return true;
    return false;
}

bool PromotionEngine::_isCustomerValid(const PromotionProgram& program, const QString& customerCategoryId) {
    if (program.objectType == QLatin1String("0")) return true;
    const QString objectIds = program.objectIds.value_or(QString());
    return !objectIds.isEmpty() && _containList(objectIds, customerCategoryId);
}

}  // namespace vyk
