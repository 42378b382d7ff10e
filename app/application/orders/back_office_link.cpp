/*
 * Opens the back office in a browser: asks the gateway for its address, turns that into a hand-off
 * address with the session and token, and passes it to openUrl. Each failure on the way ends in a
 * short message to the user, and those from the gateway are logged too.
 */
#include "application/orders/back_office_link.h"

#include "application/orders/orders_services.h"
#include "application/orders/orders_texts.h"
#include "core/web_links.h"
#include "domain/errors/back_office_url_refused.h"
#include "domain/exception_text.h"
#include "domain/gateway/back_office_gateway.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

// User info, query and fragment are cut because they can carry credentials; an unreadable address
// is replaced whole, so none of it reaches the log.
QString backOfficeLogAddress(const QString& address) {
    const QUrl url(address.trimmed());
    if (!url.isValid()) return QStringLiteral("<invalid address>");
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// The services are taken by value, so the coroutine keeps its own copy across the co_await, and
// the snack lambda can refer to it.
QCoro::Task<void> openBackOffice(BackOfficeServices services) {
    const AppLocalizations& l = services.texts ? services.texts() : appL10n();
    const OrdersTexts texts{l};
    const auto snack = [&services](const QString& text) {
        if (services.snack) services.snack(text);
    };
    const std::optional<Session> session = services.session ? services.session() : std::nullopt;
    std::optional<QString> address;
    try {
        const std::shared_ptr<BackOfficeGateway> gateway = services.gateway ? services.gateway() : nullptr;
        // Lands in the catch-all below, so a missing gateway is handled like a failed fetch.
        if (!gateway) throw std::runtime_error("no back-office gateway");
        const QString locationId = session ? session->locationId : QString();
        address = co_await gateway->backOfficeUrl(locationId);
    } catch (const BackOfficeUrlRefused& refused) {
        log::warn(kOrdersUiLogTag, QStringLiteral("back office URL refused by server"), refused.toString());
        snack(refused.message().isEmpty() ? texts.backOfficeUnavailable() : texts.backOfficeRefused(refused.message()));
        co_return;
    } catch (...) {
        log::warn(kOrdersUiLogTag, QStringLiteral("back office URL fetch failed"), exceptionText(std::current_exception()));
        address.reset();
    }
    if (!address || address->trimmed().isEmpty()) {
        snack(texts.backOfficeUnavailable());
        co_return;
    }
    // Read after the await, so the token is the one current when the address arrives, while the
    // session is the one from before it.
    const QString token = services.token ? services.token() : QString();
    const std::optional<QString> handOff =
        backOfficeOpenUrl(*address, session ? session->accountDomain : QString(),
                          session ? session->locationId : QString(), token,
                          services.apiBaseUrl ? services.apiBaseUrl() : QString());
    if (!handOff) {
        snack(texts.backOfficeNoHandOff());
        co_return;
    }
    log::info(kOrdersUiLogTag, QStringLiteral("open back office ") + backOfficeLogAddress(*handOff));
    try {
        const QUrl url(*handOff, QUrl::StrictMode);
        // QUrl's own error text quotes the address, token included.
        if (!url.isValid()) throw std::runtime_error("invalid address");
        // A missing openUrl counts as not opened.
        const bool opened = services.openUrl && services.openUrl(url);
        // Shows the gateway's address, not the hand-off one, which was built with the token.
        if (!opened) snack(texts.browserNotOpened(*address));
    } catch (...) {
        snack(texts.browserFailed(exceptionText(std::current_exception())));
    }
}

}  // namespace vyk
