#include "core/counter/offline_counter_matcher.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include "core/counter/offline_counter_verifier.h"
#include "domain/counter/counter_staff_bundle.h"

namespace vyk {

QCoro::Task<OfflineCounterMatch> matchOfflineInBackground(std::optional<CounterStaffBundle> bundle,
                                                          std::optional<QString> pin, std::optional<QString> card,
                                                          DateTime now) {
    // The worker owns its copies; Qt's shared text and bytes count their
    // references atomically, so nothing is shared unsafely with the UI thread.
    auto work = [bundle = std::move(bundle), pin = std::move(pin), card = std::move(card), now] {
        return OfflineCounterVerifier::match(bundle, card, now, pin);
    };
    QFuture<OfflineCounterMatch> future = QtConcurrent::run(std::move(work));
    const OfflineCounterMatch result = co_await future;
    co_return result;
}

}  // namespace vyk
