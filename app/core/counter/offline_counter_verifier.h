#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/counter/offline_counter_match.h"
#include "domain/date_time.h"

namespace vyk {

struct CounterStaffBundle;

/// Opens the counter from the staff bundle when the server cannot be reached.
/// Pure: no I/O and no shared state, so it may run on a worker thread.
class OfflineCounterVerifier {
public:
    /// A card wins over a PIN. The hash is computed once and compared with
    /// every entry in constant time; an entry's hash that is not 64 hex digits
    /// never matches.
    static OfflineCounterMatch match(const std::optional<CounterStaffBundle>& bundle,
                                     const std::optional<QString>& card, const DateTime& now,
                                     const std::optional<QString>& pin);

    /// 64 lower-case hex digits.
    static QString pinOfflineHash(const QString& pin, const QByteArray& pinSalt, int iterations);
    /// 64 lower-case hex digits of HMAC-SHA256 over the normalised card.
    static QString cardOfflineHash(const QString& card, const QByteArray& cardSalt);
    /// Without the reader's sentinels, backslashes, blanks and line ends, upper-cased.
    static QString normalizeCard(const QString& card);
};

}  // namespace vyk
