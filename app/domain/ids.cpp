/*
 * Makes local ids from a clock count plus a random suffix, and reads ids from JSON. For one
 * prefix, ids made in this process differ because the shared last count moves up on every call,
 * not because of the suffix.
 */
#include "domain/ids.h"

#include <atomic>
#include <random>

#include "domain/date_time.h"
#include "domain/json.h"

namespace vyk {

namespace {

// Worked out once, so the origin stays fixed while the process runs.
std::int64_t epoch2011Micros() {
    static const std::int64_t epoch = DateTime::local(2011, 11, 11)->microsecondsSinceEpoch();
    return epoch;
}

std::atomic<std::int64_t> lastIssuedMs{0};

int randomSuffix() {
    thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> distribution(0, 98);
    return distribution(rng) + 1;
}

}  // namespace

std::int64_t _msSince2011() {
    const std::int64_t now = DateTime::now().microsecondsSinceEpoch();
    const std::int64_t elapsed = (now - epoch2011Micros()) / 1000;  // truncated toward zero
    std::int64_t last = lastIssuedMs.load();
    std::int64_t next = 0;
    do {
        // With 500 already issued, a clock reading of 500 or less gives 501. A failed exchange
        // reloads last, and the choice is made again.
        next = elapsed > last ? elapsed : last + 1;
    } while (!lastIssuedMs.compare_exchange_weak(last, next));
    return next;
}

QString genNextId(const QString& prefix) {
    const int n = randomSuffix();
    const std::int64_t ms = _msSince2011();
    return prefix + QString::number(ms) + QString::number(n).rightJustified(2, u'0');
}

QString asId(const Json& value) {
    if (value.is_null()) return QString();
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromStdString(value.dump());
}

}  // namespace vyk
