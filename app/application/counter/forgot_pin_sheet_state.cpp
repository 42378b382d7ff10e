/*
 * Fetches the store's staff for the forgot-PIN sheet and sends the one request for the chosen
 * person. Both coroutines resolve their target through counterCallTarget and turn gateway
 * exceptions into a view or an outcome, so the sheet only reads state and redraws on _changed. The
 * object must be owned by a shared_ptr, because each coroutine holds itself alive across its wait.
 */
#include "application/counter/forgot_pin_sheet_state.h"

#include <algorithm>

#include "application/container/provider_container.h"
#include "application/providers/counter_providers.h"
#include "application/providers/session_providers.h"
#include "domain/counter/counter_gateway.h"
#include "domain/log.h"

namespace vyk {

// The target owns its gateway pointer and copies of the ids, so a session change during a call
// doesn't alter where that call goes.
std::optional<CounterCallTarget> counterCallTarget(ProviderContainer& container) {
    auto gateway = container.read(counterGatewayProvider);
    const auto& session = container.read(sessionProvider).state();
    if (!gateway || !session || session->locationId.isEmpty()) return std::nullopt;
    return CounterCallTarget{gateway, session->locationId, counterPosSerial(container)};
}

ForgotPinSheetState::ForgotPinSheetState(ProviderContainer& container, std::function<void()> changed)
    : _container(container), _changed(std::move(changed)) {}

QCoro::Task<void> ForgotPinSheetState::load() {
    if (_loadStarted) co_return;
    _loadStarted = true;
    auto self = shared_from_this();
    const auto target = counterCallTarget(_container);
    if (!target) {
        _view = View::list;
        if (_changed) _changed();
        co_return;
    }
    QList<CounterStaff> staff;
    View view = View::list;
    try {
        staff = co_await target->gateway->staff(target->locationId, target->posSerial);
    } catch (const CounterOffline&) {
        view = View::offline;
    } catch (const std::exception& error) {
        log::warn(log::tag::counter, QStringLiteral("forgot pin staff list failed"), QString::fromUtf8(error.what()));
        view = View::failed;
    }
    // close() may have run during the wait; returning here leaves the state alone and skips
    // _changed, whose sheet is gone.
    if (_closed) co_return;
    // Plain character order: upper case before lower case, letters unfolded.
    std::stable_sort(staff.begin(), staff.end(), [](const CounterStaff& a, const CounterStaff& b) {
        // Staff with equal names keep the gateway's order, as the sort is stable.
        return QString::compare(a.fullName, b.fullName, Qt::CaseSensitive) < 0;
    });
    _staff = view == View::list ? staff : QList<CounterStaff>();
    _view = view;
    if (_changed) _changed();
}

void ForgotPinSheetState::select(const QString& userId) {
    if (_busy) return;
    _selected = userId;
    if (_changed) _changed();
}

// _busy stays set once a request starts, even after it ends: select(), canNotify() and canCancel()
// then refuse, and the caller closes with the outcome.
QCoro::Task<std::optional<ForgotPinOutcome>> ForgotPinSheetState::notify() {
    if (!canNotify()) co_return std::nullopt;
    auto self = shared_from_this();
    _busy = true;
    if (_changed) _changed();
    const auto target = counterCallTarget(_container);
    if (!target) co_return ForgotPinOutcome::failed;
    ForgotPinOutcome outcome = ForgotPinOutcome::sent;
    try {
        co_await target->gateway->forgotPin(target->locationId, target->posSerial, *_selected);
    } catch (const CounterOffline&) {
        log::info(log::tag::counter, QStringLiteral("forgot pin: offline"));
        outcome = ForgotPinOutcome::offline;
    } catch (const std::exception& error) {
        log::warn(log::tag::counter, QStringLiteral("forgot pin failed"), QString::fromUtf8(error.what()));
        outcome = ForgotPinOutcome::failed;
    }
    co_return outcome;
}

}  // namespace vyk
