/*
 * Gathers what the bank-transfer QR step needs from the provider container and turns it, with a
 * sale document, into the set-up of a flow. Parameters, gateway, session values and the dynamic
 * flag are read once, when the services are built; the settings callbacks go back to the container
 * at each call, so the container must outlive every copy of the services. The reference, memo and
 * POS token are derived here by small pure functions.
 */
#include "application/pay/dialogs/bank_qr_services.h"

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/payment_qr/payment_qr_services.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"

namespace vyk {

QString bankQrReference(const SaleDocument& document) {
    // Presence decides, not the text: a code that is set but empty is still used. Without a code,
    // id 42 gives DH42.
    return document.code ? *document.code : QStringLiteral("DH") + document.id;
}

QString bankQrMemo(const QString& reference) {
    QString memo;
    memo.reserve(reference.size());
    for (QChar c : reference) {
        const char16_t u = c.unicode();
        // Plain ranges keep the memo ASCII, where a Unicode letter test would let accented letters
        // through. Other characters are dropped, not replaced: "DH-12/Đ3" becomes "DH123".
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u' ') memo += c;
    }
    return memo;
}

BankQrFlow::Setup bankQrFlowSetup(const BankQrServices& services, const SaleDocument& document, Decimal amount,
                                  std::optional<PaymentQrActiveSettings> settings) {
    BankQrFlow::Setup setup;
    setup.gateway = services.gateway;
    setup.documentId = document.id;
    setup.reference = bankQrReference(document);
    setup.locationId = services.locationId;
    setup.posToken = bankQrPosToken(document, services.deviceName);
    setup.amountDue = amount;
    setup.settings = std::move(settings);
    setup.recordPaid = services.recordPaid;
    setup.clock = services.clock;
    setup.closeDelay = services.closeDelay;
    setup.createLimit = services.createLimit;
    setup.cancelLimit = services.cancelLimit;
    setup.pollPeriod = services.pollPeriod;
    return setup;
}

QString bankQrPosToken(const SaleDocument& document, const QString& deviceName) {
    // Zero and negative numbers count as no number. The device name is empty when there was no
    // session.
    if (document.posToken > 0) return QString::number(document.posToken);
    return deviceName;
}

BankQrServices BankQrServices::fromContainer(ProviderContainer& container) {
    BankQrServices services;
    ProviderContainer* c = &container;
    services.params = paramsOrDefaults(container.read(systemParamsProvider));
    services.gateway = container.read(paymentQrGatewayProvider);
    services.dynamicEnabled = container.read(paymentQrEnabledProvider);
    if (const auto& session = container.read(sessionProvider).state()) {
        services.locationId = session->locationId;
        services.deviceName = session->deviceName;
    }
    services.currentSettings = [c]() -> std::optional<PaymentQrActiveSettings> {
        const auto& state = c->read(activePaymentQrSettingsProvider);
        return state.value ? *state.value : std::nullopt;
    };
    services.posSettings = [c]() -> std::optional<PosSettings> {
        const PosSettings* value = c->read(posSettingsProvider).value();
        return value ? std::optional(*value) : std::nullopt;
    };
    services.refreshSettings = [c]() -> QCoro::Task<std::optional<PaymentQrActiveSettings>> {
        // Dropping the cached value first makes the wait below follow a new load instead of
        // returning the old answer.
        c->invalidate(activePaymentQrSettingsProvider);
        try {
            co_return co_await activePaymentQrSettingsProvider.awaitValue(*c);
        } catch (...) {
            co_return std::nullopt;
        }
    };
    // Without a database recordPaid stays empty, so it must be tested before a call. The lambda
    // shares ownership of the journal, which lives as long as any copy of the function.
    if (auto database = container.read(databaseProvider)) {
        auto journal = std::make_shared<PaidQrIntentJournal>(database);
        services.recordPaid = [journal](const PaidQrIntent& paid) {
            try {
                journal->record(paid);
            } catch (...) {
                // The sale still carries the intent; only the crash safety net is missing.
                log::error(QStringLiteral("qr"), QStringLiteral("paid intent journal write failed ") + paid.intentId,
                           exceptionText(std::current_exception()));
            }
        };
    }
    return services;
}

// Taken by value so that the coroutine frame keeps the refreshSettings closure alive while it is
// suspended.
QCoro::Task<std::optional<PaymentQrActiveSettings>> bankQrSettings(BankQrServices services) {
    std::optional<PaymentQrActiveSettings> settings =
        services.currentSettings ? services.currentSettings() : std::nullopt;
    // Read once before the wait, so the hold-off after an empty refresh counts from when the
    // refresh began.
    const DateTime now = services.clock ? services.clock() : DateTime::now();
    if (!settings && services.dynamicEnabled && services.refreshSettings && shouldRefreshPaymentQrSettings(now)) {
        settings = co_await services.refreshSettings();
        if (!settings) recordEmptyPaymentQrSettingsRefresh(now);
    }
    co_return settings;
}

}  // namespace vyk
