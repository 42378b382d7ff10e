/*
 * Provides the terminal's token and the codes of sale documents. The token comes from the
 * settings, else from a registration, else it is 1, and the local code generators are built on it.
 * Invoice codes have two sources, the server's preview and the local counter; assigning a code
 * reuses a preview that is already there and does not ask the server again. Enrolment at store
 * selection invalidates the token cell, so later readers pick up the newly stored token.
 */
#include "application/providers/code_providers.h"

#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "core/app_log.h"
#include "core/error_handling.h"
#include "data/local/pos_database.h"
#include "domain/gateway/pos_token_gateway.h"
#include "domain/repository/settings_repository.h"
#include "domain/sale/sale_document.h"
#include "domain/wait_at_most.h"

namespace vyk {
namespace {

// Bounds how long a slow server can hold up the display of a code; after that the local counter
// supplies it.
constexpr std::chrono::seconds kPreviewLimit{4};

// Accepts whole numbers from 1 up: " 12 " gives 12, while "0", "-3", "12a" and a number too large
// for 64 bits count as no token and lead to a new registration.
std::optional<std::int64_t> storedToken(SettingsRepository& settings) {
    const auto text = settings.get(QStringLiteral("pos.token"));
    if (!text) return std::nullopt;
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok);
    if (!ok || value < 1) return std::nullopt;
    return value;
}

// Does not fail: without a session, or when registering throws, the token is 1. That fallback is
// not written to the settings here, so it does not pass for a registered token the next time the
// cell is built.
QCoro::Task<std::int64_t> fetchAndCache(Ref ref) {
    const auto session = ref.read(sessionProvider).state();
    if (!session) co_return 1;
    try {
        auto registrar = ref.read(posRegistrarProvider);
        co_return co_await registrar->registerPos(session->identity(), session->username);
    } catch (...) {
        AppLog::warn(QStringLiteral("http"), QStringLiteral("pos token fetch failed"),
                     exceptionText(std::current_exception()));
    }
    co_return 1;
}

// Tries the server first and goes over to the local counter on failure. After each wait it checks
// that the cell is still current; if not, it returns an empty preview before touching the
// container.
QCoro::Task<InvoiceCodePreview> preview(Ref ref, QString documentId) {
    const auto session = ref.watch(sessionProvider).state();
    if (session) {
        try {
            auto gateway = ref.read(posTokenGatewayProvider);
            // Two optionals are nested here: the outer one is empty when the time ran out, the
            // inner one when the server had no code to offer.
            auto answer = co_await waitAtMost(kPreviewLimit, gateway->previewInvoiceCode(session->identity()));
            if (!ref.isCurrent()) co_return InvoiceCodePreview{};
            if (!answer) throw std::runtime_error("timed out");
            // An answer without a code is no error, so it leads to the local counter without a log
            // entry. A timeout, or a code that cannot be made unique, is thrown to the catch below
            // and logged first.
            if (*answer && !(*answer)->isEmpty()) {
                auto database = ref.read(databaseProvider);
                if (auto unique = uniqueServerInvoiceCode(*database, **answer, documentId)) {
                    co_return InvoiceCodePreview{*unique, true};
                }
                throw std::runtime_error("no free code after the server's preview");
            }
        } catch (...) {
            AppLog::warn(QStringLiteral("http"), QStringLiteral("server invoice code preview failed"),
                         exceptionText(std::current_exception()));
        }
    }
    // A failed server preview may end after the cell or its container went.
    if (!ref.isCurrent()) co_return InvoiceCodePreview{};
    // Watched only on this path, because a code from the server does not depend on the token. When
    // the token changes, the local preview is worked out anew.
    ref.watch(posTokenProvider);
    const std::int64_t token = co_await ref.container().future(posTokenProvider);
    if (!ref.isCurrent()) co_return InvoiceCodePreview{};
    TransactionCodeGenerator generator(*ref.read(databaseProvider), token);
    // The false marks the code as local; assignInvoiceCode then does not adopt it and draws from
    // the counter itself.
    co_return InvoiceCodePreview{generator.previewInvoiceCode(session ? session->locationId : QString()), false};
}

}  // namespace

// Only the auth setting of the configuration is watched, so switching the backend of another group
// does not replace the registrar. The device data is loaded through a callback, when the registrar
// asks for it.
const Cell<std::shared_ptr<PosRegistrar>> posRegistrarProvider("posRegistrarProvider", [](const Ref& ref) {
    auto gateway = ref.watch(posTokenGatewayProvider);
    auto settings = ref.watch(settingsRepositoryProvider);
    const bool enabled =
        ref.watch(apiConfigProvider.select([](const ApiConfigNotifier& n) { return n.state().auth; })) ==
        ApiBackend::v3;
    return std::make_shared<PosRegistrar>(gateway, settings, enabled, [settings] { return loadPosDevice(*settings); });
});

// A usable stored token ends the build without any request. This is also how a token stored by
// enrolForStore reaches readers after the invalidation.
const AsyncCell<std::int64_t> posTokenProvider("posTokenProvider", [](Ref ref) -> QCoro::Task<std::int64_t> {
    auto settings = ref.watch(settingsRepositoryProvider);
    if (auto token = storedToken(*settings)) co_return *token;
    co_return co_await fetchAndCache(ref);
});

const Family<QString, AsyncCell<InvoiceCodePreview>> nextInvoiceCodePreviewProvider(
    "nextInvoiceCodePreviewProvider", [](std::string name, const QString& documentId) {
        return std::make_unique<AsyncCell<InvoiceCodePreview>>(
            std::move(name), [documentId](Ref ref) { return preview(ref, documentId); }, CellLifetime::autoDispose);
    });

// The database is read after the wait for the token, so the container has to outlive this
// coroutine.
QCoro::Task<TransactionCodeGenerator> codeGeneratorOf(ProviderContainer& container) {
    const std::int64_t token = co_await container.future(posTokenProvider);
    co_return TransactionCodeGenerator(*container.read(databaseProvider), token);
}

QCoro::Task<> assignOrderCode(ProviderContainer& container, SaleDocument& document) {
    if (document.code) co_return;
    TransactionCodeGenerator generator = co_await codeGeneratorOf(container);
    // Checked a second time because another assignment may have given this document its code
    // during the wait; the first code stays. From here on nothing suspends, so token and code are
    // set together. The document must live until the coroutine ends.
    if (document.code) co_return;
    document.posToken = generator.posToken();
    document.code = generator.nextFreeOrderCode(document.locationId, document.id);
}

QCoro::Task<> assignInvoiceCode(ProviderContainer& container, SaleDocument& document) {
    if (document.code) co_return;
    TransactionCodeGenerator generator = co_await codeGeneratorOf(container);
    if (document.code) co_return;
    document.posToken = generator.posToken();
    const auto& previewCell = nextInvoiceCodePreviewProvider(document.id);
    // Asking for existence first matters: reading a cell that does not exist would create it and
    // start a request to the server.
    if (container.exists(previewCell)) {
        const auto& state = container.read(previewCell);
        // Only a finished preview from the server counts. A value left over from before a reload
        // and a local preview are both ignored.
        if (!state.isLoading && state.value && state.value->fromServer) {
            auto database = container.read(databaseProvider);
            // Checked against the database again, since another document may have taken the code
            // after the preview was shown. If no unique code results, the local counter below is
            // used.
            if (auto unique = uniqueServerInvoiceCode(*database, state.value->code, document.id)) {
                document.code = *unique;
                co_return;
            }
        }
    }
    document.code = generator.nextFreeInvoiceCode(document.locationId, document.id);
}

QCoro::Task<PosRegistrationResult> enrolForStore(ProviderContainer& container,
                                                 std::optional<QString> chosenLocationId) {
    const auto session = container.read(sessionProvider).state();
    if (!session) co_return PosRegistrationResult{PosRegistrationOutcome::skipped, std::nullopt};
    auto registrar = container.read(posRegistrarProvider);
    PosIdentity identity = session->identity();
    if (chosenLocationId) identity.locationId = *chosenLocationId;
    const QString accountId = session->accountId;
    const QString locationId = identity.locationId;
    // A late enrolment may end after the container: both checks go through
    // its liveness handle. While the chosen store is still being entered the
    // session has no store yet; that still counts as the same store.
    auto alive = container.aliveToken();
    const bool entering = chosenLocationId.has_value();
    // Example for account A entering store S2: a session at A with store S2 or with no store yet
    // passes; one at S3, at another account or signed out does not. When no store was chosen and
    // enrolment began at S1, a session without a store fails too. The ids are copies because the
    // registrar may call this long after the enrolment began.
    auto sameStore = [alive, &container, accountId, locationId, entering] {
        if (!alive.lock()) return false;
        const auto& now = container.read(sessionProvider).state();
        return now && now->accountId == accountId &&
               (now->locationId == locationId || (entering && now->locationId.isEmpty()));
    };
    // The token cell may already hold the fallback 1 or an older token; invalidating it makes the
    // next reader look in the settings again.
    auto told = [alive, &container] {
        if (alive.lock()) container.invalidate(posTokenProvider);
    };
    co_return co_await registrar->gate(identity, session->username, sameStore, told);
}

}  // namespace vyk
