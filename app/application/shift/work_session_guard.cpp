/*
 * Guards the pay and print flows and runs the end-of-shift flow, as coroutines that talk to the
 * user through a host. Both flows read the shift from the shared controller and check the
 * manageSession permission before opening or closing anything. The screen can go away while a
 * dialog or a timer is awaited, so isShown is asked again before more is shown on it.
 */
#include "application/shift/work_session_guard.h"

#include <QCoro/QCoroTimer>
#include <chrono>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/access/permission_guards.h"
#include "application/providers/sale_state_providers.h"
#include "application/shift/shift_texts.h"
#include "core/app_log.h"
#include "core/money_format.h"
#include "core/work_session_controller.h"
#include "domain/exception_text.h"

namespace vyk {

// Blank text gives neither amount nor error, "0" is a valid amount, and "-5" or unreadable text
// gives the error.
OpeningCashInput readOpeningCash(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const auto amount = tryParseMoney(trimmed);
    if (!amount || amount->isNegative()) return {std::nullopt, ShiftTexts::invalidNumberOpen()};
    return {amount, {}};
}

bool shiftModeOn(ProviderContainer& container) {
    const auto params = loadedSystemParams(container.read(systemParamsProvider));
    return params && params->shiftModeEnabled();
}

QCoro::Task<bool> ensureWorkSessionOpen(WorkSessionGuardHost& host, ProviderContainer& container) {
    // Parameters that are not loaded count as shift mode off, so the caller goes on without a
    // shift.
    if (!shiftModeOn(container)) co_return true;
    auto controller = container.read(workSessionControllerProvider);
    if (controller->current()) co_return true;
    if (!host.isShown()) co_return false;
    if (!co_await host.askToOpenSession()) co_return false;
    if (!host.isShown()) co_return false;
    if (!ensurePermission(host, container, Permission::manageSession, ShiftTexts::permissionDenied())) co_return false;
    const auto amount = co_await host.askOpeningCash();
    if (!amount) co_return false;
    try {
        controller->open(*amount);
    } catch (const std::exception& error) {
        // A failed open must not leave the pay road guessing: say so and stop.
        // The database's text is for the log, not for the cashier.
        AppLog::error(QStringLiteral("auth"), QStringLiteral("open work session failed"), describeError(error));
        if (host.isShown()) host.showSnackBar(ShiftTexts::openFailedPlain());
        co_return false;
    }
    if (host.isShown()) host.showSnackBar(ShiftTexts::sessionOpened() + fmtMoney(*amount) + QStringLiteral(" đ"));
    // The answer comes from the controller's state after opening, so the caller goes on only with
    // a shift that is really current.
    co_return controller->current().has_value();
}

// The controller and the shift are taken by value because the coroutine suspends between pages;
// its own copies stay valid whatever the caller's variables do.
QCoro::Task<SessionSummary> workSessionSummaryInSteps(std::shared_ptr<WorkSessionController> controller,
                                                      WorkSession shift) {
    SessionFiguresPage all;
    for (std::int64_t key = 0;;) {
        // Each read starts from the lastKey left by the page before, and the pages add up in one
        // total. The summary is computed once, after the last page.
        all.add(controller->figuresPage(shift, key, kWorkSessionFiguresPage));
        if (all.done) break;
        key = all.lastKey;
        // A busy shift's figures come in pages, the screen drawn in between.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return SessionSummary::compute(all.invoices, shift.openingCash, all.deposits);
}

bool showFinishSessionButton(ProviderContainer& container) {
    // With shift mode off the button still shows while a shift is open, so that shift can be
    // ended.
    if (shiftModeOn(container)) return true;
    return container.read(workSessionControllerProvider)->current().has_value();
}

QCoro::Task<void> onFinishSessionPressed(WorkSessionGuardHost& host, ProviderContainer& container) {
    if (!ensurePermission(host, container, Permission::manageSession, ShiftTexts::permissionDenied())) co_return;
    auto controller = container.read(workSessionControllerProvider);
    // A copy kept across the awaits: the figures and the close dialog describe the same shift even
    // if the current one changes meanwhile.
    const auto shift = controller->current();
    if (!host.isShown()) co_return;
    if (!shift) {
        co_await host.showMessage(ShiftTexts::notStarted(), ShiftTexts::information());
        co_return;
    }
    SessionSummary summary = co_await workSessionSummaryInSteps(controller, *shift);
    if (!host.isShown()) co_return;
    co_await host.showCloseDialog(*shift, std::move(summary));
}

}  // namespace vyk
