/*
 * Decides when dynamic payment QR is available, loads its settings and binds paid intents to
 * stored invoices. The enabled cell gates loadSettings(), which falls back to none on a timeout or
 * error so that the static QR can be used. After a sale, claimPaymentQrIfAny() takes the intent id
 * out of the document, claims through claimWithRetry() and removes the journal entry on success.
 * An unsuccessful claim leaves that entry in place for the recovery at the next start.
 */
#include "application/payment_qr/payment_qr_services.h"

#include <QCoro/QCoroTimer>

#include "application/container/provider_container.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "data/remote/api_config_notifier.h"
#include "data/remote/auth_token_notifier.h"
#include "domain/exception_text.h"
#include "domain/gateway/payment_qr_gateway.h"
#include "domain/log.h"
#include "domain/qr/payment_qr_exception.h"
#include "domain/sale/sale_document.h"
#include "domain/wait_at_most.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

// 120 seconds, in microseconds to match microsecondsSince().
constexpr std::int64_t kEmptyRefreshPauseMicros = 120'000'000;
constexpr int kClaimAttempts = 3;

/// When a settings refresh last found none, for the whole process.
std::optional<DateTime>& lastEmptyRefresh() {
    // Kept in memory only, so the first check after a process start finds no record and allows a
    // refresh.
    static std::optional<DateTime> at;
    return at;
}

/// The store's answer to a claim for an intent it has already bound: the
/// earlier claim, whose reply was lost to a restart, went through.
bool isAlreadyClaimed(const QString& code) {
    return code == QLatin1String("payment_qr_intent_already_claimed");
}

// Refusals that another attempt would not change: claimWithRetry() gives up at once on these
// codes, while other errors are tried again.
bool isFinalClaimRefusal(const QString& code) {
    return code == QLatin1String("payment_qr_intent_not_paid") ||
           code == QLatin1String("payment_qr_intent_not_found") || code == QLatin1String("payment_qr_ref_id_required");
}

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(duration);
}

/// Keeps the gateway alive for as long as the request runs, also past the wait.
QCoro::Task<std::optional<PaymentQrActiveSettings>> fetchSettings(std::shared_ptr<PaymentQrGateway> gateway,
                                                                  QString locationId) {
    co_return co_await gateway->activeSettings(std::move(locationId));
}

// Both cells are watched before the early return, so a later change to either can trigger a new
// load even when this one ends with none.
QCoro::Task<std::optional<PaymentQrActiveSettings>> loadSettings(Ref ref) {
    const bool enabled = ref.watch(paymentQrEnabledProvider);
    const auto session = ref.watch(sessionProvider).state();
    if (!enabled || !session) co_return std::nullopt;
    try {
        auto gateway = ref.watch(paymentQrGatewayProvider);
        const std::chrono::milliseconds limit = ref.read(paymentQrSettingsWaitProvider);
        auto request = fetchSettings(gateway, session->locationId);
        auto answer = co_await waitAtMost(limit, std::move(request));
        // The answer is a nested optional. An empty outer value means the wait ran out and is
        // logged below; an empty inner value means the gateway replied that there are no settings,
        // and is returned without a warning.
        if (answer) co_return *answer;
        log::warn(QStringLiteral("qr"), QStringLiteral("gateway config unreadable, static QR"),
                  QStringLiteral("no answer within %1 s").arg(double(limit.count()) / 1000.0));
    } catch (...) {
        log::warn(QStringLiteral("qr"), QStringLiteral("gateway config unreadable, static QR"),
                  exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

}  // namespace

const Cell<bool> paymentQrEnabledProvider("paymentQrEnabledProvider", [](const Ref& ref) {
    const ApiConfig& config = ref.watch(apiConfigProvider).state();
    const auto& token = ref.watch(authTokenProvider).state();
    const auto& session = ref.watch(sessionProvider).state();
    // All four API areas must be on v3; a single one on another backend turns the dynamic QR off.
    const bool allCurrent = config.auth == ApiBackend::v3 && config.orders == ApiBackend::v3 &&
                            config.masterData == ApiBackend::v3 && config.util == ApiBackend::v3;
    const QString locationId = session ? session->locationId : QString();
    // A location id of "0" counts as no location, like an empty one.
    return allCurrent && token && !token->isEmpty() && !locationId.isEmpty() && locationId != QLatin1String("0");
});

const AsyncCell<std::optional<PaymentQrActiveSettings>> activePaymentQrSettingsProvider(
    "activePaymentQrSettingsProvider", [](Ref ref) { return loadSettings(std::move(ref)); });

const Cell<std::chrono::milliseconds> paymentQrSettingsWaitProvider("paymentQrSettingsWaitProvider",
                                                                    [](const Ref&) { return 5000ms; });

bool shouldRefreshPaymentQrSettings(const DateTime& now) {
    const auto& last = lastEmptyRefresh();
    if (!last) return true;
    const std::int64_t since = now.microsecondsSince(*last);
    // A record ahead of the clock means the clock was set back: holding off
    // until it catches up could keep the dynamic QR away for hours or days.
    return since < 0 || since > kEmptyRefreshPauseMicros;
}

void recordEmptyPaymentQrSettingsRefresh(const DateTime& now) {
    lastEmptyRefresh() = now;
}

// A deposit above the amount gives zero, never a negative QR amount: 100 with a deposit of 30
// leaves 70, while 100 with 120 leaves 0.
Decimal dueForQr(const SaleDocument& document) {
    const Decimal due = document.amount - document.depositApplied;
    return due < Decimal() ? Decimal() : due;
}

// Makes up to three attempts, pausing 1 s after the first and 3 s after the second. Returns true
// when the claim goes through or the store says it is already claimed, and false after a final
// refusal or the third failure. Gateway errors are caught here, so callers need only look at the
// result.
QCoro::Task<bool> claimWithRetry(std::shared_ptr<PaymentQrGateway> gateway, QString intentId, QString invoiceId,
                                 QrRetryDelay delay) {
    if (!delay) delay = sleepFor;
    // One entry fewer than the attempts: the loop breaks after the third failure, before it would
    // index a third pause.
    const std::chrono::milliseconds pauses[] = {1s, 3s};
    for (int attempt = 1; attempt <= kClaimAttempts; ++attempt) {
        // The handlers only set these flags, because C++ does not allow co_await inside a catch
        // block; the pause has to come after it.
        bool final = false;
        bool already = false;
        try {
            co_await gateway->claim(intentId, invoiceId);
            co_return true;
        } catch (...) {
            const auto error = std::current_exception();
            // Rethrown to read the refusal code. Other exception types leave both flags false and
            // so count as worth another attempt.
            try {
                std::rethrow_exception(error);
            } catch (const PaymentQrException& refused) {
                already = isAlreadyClaimed(refused.code());
                final = isFinalClaimRefusal(refused.code());
            } catch (...) {
            }
            if (already) {
                log::info(QStringLiteral("qr"),
                          QStringLiteral("claim %1 for %2: already claimed on the store").arg(intentId, invoiceId));
            } else {
                log::warn(QStringLiteral("qr"), QStringLiteral("claim %1 attempt %2 failed").arg(intentId).arg(attempt),
                          exceptionText(error));
            }
        }
        if (already) co_return true;
        if (final || attempt == kClaimAttempts) break;
        auto pause = delay(pauses[attempt - 1]);
        co_await pause;
    }
    co_return false;
}

QCoro::Task<void> claimPaymentQrIfAny(ProviderContainer& container, SaleDocument& document, QrRetryDelay delay) {
    // Nothing to do for a sale that was not paid by a followed QR intent.
    if (!document.paidQrIntentId) co_return;
    // Cleared before anything else, so a second call claims nothing.
    const QString intentId = *std::exchange(document.paidQrIntentId, std::nullopt);
    // The document is a reference, so its id is copied before the first suspension and the
    // document is not touched afterwards.
    const QString invoiceId = document.id;
    // Everything the claim needs is taken now: the container may be gone by
    // the time the server answers (the application closing, a new sign-in).
    std::shared_ptr<PaymentQrGateway> gateway;
    std::shared_ptr<db::PosDatabase> database;
    try {
        gateway = container.read(paymentQrGatewayProvider);
        database = container.read(databaseProvider);
    } catch (...) {
        log::warn(QStringLiteral("qr"), QStringLiteral("claim %1 attempt 1 failed").arg(intentId),
                  exceptionText(std::current_exception()));
        // The id is already gone from the document, so from here on only the journal entry can
        // lead to another claim.
        co_return;
    }
    auto claim = claimWithRetry(std::move(gateway), intentId, invoiceId, std::move(delay));
    if (!co_await claim) co_return;  // the journal keeps it: the next start claims again
    try {
        // A failed removal is only logged, since the claim itself stands. If the entry holds its
        // invoice id, the next start claims again, and an already-claimed reply lets recovery
        // remove it.
        if (database) PaidQrIntentJournal(database).remove(intentId);
    } catch (...) {
        log::warn(QStringLiteral("qr"), QStringLiteral("paid intent journal entry not removed ") + intentId,
                  exceptionText(std::current_exception()));
    }
}

}  // namespace vyk
