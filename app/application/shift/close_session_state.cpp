/*
 * Backs the end-of-shift dialog, from the typed cash to the signed-out user. Each edit of the text
 * fires changed(), and rows() then works out the figures again from that text. finish() has two
 * halves: up to the controller's close, a refusal or failure leaves the dialog usable for another
 * try; after it there is no way back, and printing, closing the dialog and signing out follow in
 * that order.
 */
#include "application/shift/close_session_state.h"

#include "application/container/provider_container.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/shift/shift_sign_out.h"
#include "application/shift/shift_texts.h"
#include "core/app_log.h"
#include "core/date_formats.h"
#include "core/money_format.h"
#include "core/work_session_controller.h"
#include "domain/exception_text.h"
#include "l10n/app_localizations.h"

namespace vyk {

CloseSessionState::CloseSessionState(ProviderContainer& container, std::shared_ptr<CloseSessionHost> host, WorkSession shift,
                                     SessionSummary summary, DateTime endTime, QObject* parent)
    : QObject(parent),
      _container(container),
      _host(std::move(host)),
      _shift(std::move(shift)),
      _summary(std::move(summary)),
      _endTime(endTime) {}

Decimal CloseSessionState::countedCash() const {
    // Serves the live figures only; finish() parses the text again with tryParseMoney so that it
    // can refuse bad input.
    return parseMoney(_countedText.trimmed());
}

QString CloseSessionState::_employeeName() const {
    const auto& session = _container.read(sessionProvider).state();
    const QString name = session ? session->displayName().trimmed() : QString();
    // A display name of blanks counts as missing, just like having no session.
    return name.isEmpty() ? _shift.userName : name;
}

// Builds the list anew at each call in display order, so handover and difference follow the
// typing. The end time was fixed at construction and does not move while the dialog is open. In
// each row the third value is bold and the fourth marks a heading.
std::vector<CloseSessionRow> CloseSessionState::rows() const {
    const auto when = dateTimeSecFormat(appL10n().localeName());
    const Decimal counted = countedCash();
    const auto money = [](const Decimal& amount) { return fmtMoney(amount); };
    return {
        {ShiftTexts::rowEmployee(), _employeeName()},
        {ShiftTexts::rowStart(), when.format(_shift.openedAt)},
        {ShiftTexts::rowEnd(), when.format(_endTime)},
        {ShiftTexts::headSummary(), {}, false, true},
        {ShiftTexts::rowInitialTakeover(), money(_summary.openingCash)},
        {ShiftTexts::rowSaleAmount(), money(_summary.salesAmount)},
        {ShiftTexts::rowPosBalance(), money(_summary.expectedCash()), true},
        {ShiftTexts::rowHandover(), money(counted), true},
        {ShiftTexts::rowDifference(), money(_summary.difference(counted)), true},
        {ShiftTexts::headDetails(), {}, false, true},
        {ShiftTexts::rowCash(), money(_summary.cash)},
        {ShiftTexts::rowBank(), money(_summary.bank)},
        {ShiftTexts::rowDiscount(), money(_summary.discount)},
        {ShiftTexts::rowPrepaid(), money(_summary.prepaid)},
        {ShiftTexts::rowPoints(), money(_summary.points)},
        {ShiftTexts::rowDeposits(), money(_summary.deposits)},
        {ShiftTexts::rowReturns(), money(_summary.returns)},
        {ShiftTexts::rowDebt(), money(_summary.debt)},
        {ShiftTexts::rowOrders(), QString::number(_summary.invoiceCount)},
    };
}

void CloseSessionState::setCountedText(const QString& text) {
    _countedText = text;
    // The old complaint was about the old text, so any edit removes it.
    _error.clear();
    emit changed();
}

void CloseSessionState::setError(const QString& error) {
    _error = error;
    emit changed();
}

QCoro::Task<void> CloseSessionState::finish(bool print) {
    // One close at a time: a second press while this one runs does nothing.
    if (_busy) co_return;
    const QString trimmed = _countedText.trimmed();
    // The checks run in a fixed order and the first to fail gives the message: blank text is
    // reported as empty cash even when no shift is open.
    if (trimmed.isEmpty()) {
        setError(ShiftTexts::cashEmpty());
        co_return;
    }
    auto controller = _container.read(workSessionControllerProvider);
    if (!controller->current()) {
        if (_host->dialogShown()) setError(ShiftTexts::notStarted());
        co_return;
    }
    // Text that is not money is refused: closing it as 0 would lose the count.
    const auto counted = tryParseMoney(trimmed);
    // Zero passes, as a drawer may be empty; "-5" is refused.
    if (!counted || counted->isNegative()) {
        setError(ShiftTexts::invalidNumberClose());
        co_return;
    }
    // Set only after the refusals above, so they leave the dialog ready for another try. Nothing
    // is awaited before this point, so two presses cannot both get through.
    _busy = true;
    emit changed();
    QString failure;
    bool closed = false;
    try {
        // Failure comes in two forms, an exception or a false return; both end up as text in
        // `failure`.
        closed = controller->close(_shift, *counted);
    } catch (const std::exception& error) {
        AppLog::error(QStringLiteral("auth"), QStringLiteral("close work session failed"), describeError(error));
        failure = ShiftTexts::closeFailed() + QString::fromUtf8(error.what());
    } catch (...) {
        AppLog::error(QStringLiteral("auth"), QStringLiteral("close work session failed"),
                      exceptionText(std::current_exception()));
        failure = ShiftTexts::closeFailed() + exceptionText(std::current_exception());
    }
    // Closed elsewhere meanwhile: nothing was closed here, the user stays.
    if (failure.isEmpty() && !closed) failure = ShiftTexts::notStarted();
    // Only this path clears _busy. After a successful close it stays set, so the same shift cannot
    // be closed again from here.
    if (!failure.isEmpty()) {
        _busy = false;
        if (_host->dialogShown()) setError(failure);
        co_return;
    }
    // From here on the shift is closed: the print and the sign-out follow even
    // if the dialog goes meanwhile, so only locals are used after the await.
    // The host is kept alive by this frame, whatever happens to the dialog.
    const std::shared_ptr<CloseSessionHost> keep = _host;
    CloseSessionHost& host = *keep;
    ProviderContainer& container = _container;
    // Copied because this object may be destroyed while the report prints. The container is held
    // by reference only and must outlive the coroutine.
    const WorkSession shift = _shift;
    const SessionSummary summary = _summary;
    const Decimal countedCash = *counted;
    // If the dialog has already gone, a requested print is skipped, but the sign-out still
    // happens.
    if (print && host.dialogShown()) co_await host.printReport(shift, summary, countedCash);
    // Asked again because the dialog may have closed during the print.
    if (host.dialogShown()) host.closeDialog();
    // Signing out does not depend on any widget; only the page change needs the calling screen.
    // Capturing host by reference works because the callback is run before signOutAfterShift()
    // returns.
    signOutAfterShift(container, [&host](const QString& route) {
        if (host.isShown()) host.navigate(route);
    });
}

}  // namespace vyk
