/*
 * Keeps the designed print templates in the terminal's settings in step with those on the server:
 * a refresh pulls the whole set, a save sends one template and merges it into the stored set. The
 * signed-in store may change, or the container go away, during an await. Both paths therefore note
 * the store first and check it again before they touch the settings. The stored set carries the
 * location it belongs to, which decides whether its entries may be reused. The background start
 * and the shell hook wrap the refresh for callers that do not wait.
 */
#include "application/printing/designed_templates.h"

#include <QCoro/QCoroTask>
#include <stdexcept>

#include "application/container/provider_container.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "core/app_log.h"
#include "core/error_handling.h"
#include "core/pos_settings_notifier.h"
#include "core/session.h"
#include "domain/gateway/maintenance_gateway.h"
#include "domain/log.h"

namespace vyk {
namespace {


/// The account and store a session is at; "" signed out.
QString storeOf(const std::optional<Session>& session) {
    // The separator keeps pairs apart that would otherwise join alike, such as "1" with "23" and
    // "12" with "3".
    return session ? session->accountId + u'|' + session->locationId : QString();
}

/// True while the container lives and its session is still at `store`.
bool stillAt(const std::weak_ptr<void>& alive, ProviderContainer& container, const QString& store) {
    // The token must be tested first: `container` is a plain reference and may not be read once
    // its owner is gone.
    return alive.lock() && storeOf(container.read(sessionProvider).state()) == store;
}

/// A failed pull: another store's templates go, this store's stay.
QCoro::Task<void> dropTemplatesOfAnotherStore(std::weak_ptr<void> alive, ProviderContainer& container, QString store,
                                              QString locationId) {
    auto& settings = container.read(posSettingsProvider);
    const PosSettings current = co_await settings.document();
    if (!stillAt(alive, container, store)) co_return;
    // With templates of this location, or none at all, there is nothing to drop and the settings
    // are not written.
    if (current.designedTemplatesLocationId == locationId || current.designedTemplates.isEmpty()) co_return;
    const QMap<QString, QString> none;
    // The empty set is filed under the current location, so the next failed pull stops at the
    // check above.
    co_await settings.setDesignedTemplates(none, locationId, none);
}

// The token and the text are taken by value because the task outlives the call that starts it. The
// catch covers errors the refresh does not handle itself, such as a failed settings write.
QCoro::Task<void> refreshInBackground(std::weak_ptr<void> alive, ProviderContainer* container, QString failureText) {
    if (!alive.lock()) co_return;
    try {
        co_await refreshDesignedTemplates(*container);
    } catch (...) {
        AppLog::warn(log::tag::print, failureText, exceptionText(std::current_exception()));
    }
}

}  // namespace

QCoro::Task<bool> refreshDesignedTemplates(ProviderContainer& container) {
    const std::weak_ptr<void> alive = container.aliveToken();
    const std::optional<Session> session = container.read(sessionProvider).state();
    if (!session) co_return false;
    // The store the answer belongs to, fixed before the request.
    const QString store = storeOf(session);
    const QString locationId = session->locationId;
    const PosIdentity identity = session->identity();
    auto gateway = container.read(maintenanceGatewayProvider);

    std::vector<InvoiceTemplateRecord> records;
    // C++ allows no co_await inside a catch handler, so the failure is noted here and the clean-up
    // awaited after the block.
    bool failed = false;
    try {
        records = co_await gateway->getInvoiceTemplates(identity);
    } catch (...) {
        AppLog::warn(log::tag::print, QStringLiteral("designed templates pull failed"), exceptionText(std::current_exception()));
        failed = true;
    }
    // Comes before the failure is handled: if the store changed meanwhile, neither the answer nor
    // the clean-up applies to the current settings.
    if (!stillAt(alive, container, store)) co_return false;
    if (failed) {
        co_await dropTemplatesOfAnotherStore(alive, container, store, locationId);
        co_return false;
    }

    QMap<QString, QString> templates;
    QMap<QString, QString> ids;
    for (const InvoiceTemplateRecord& record : records) {
        const std::optional<TemplateType> type = templateTypeByKey(record.templateType);
        // A type this program does not know is skipped without failing the rest of the pull.
        if (!type) continue;
        try {
            // Parsed just to prove the text is readable; the result is discarded and the original
            // text is stored. One bad template costs that template, not the whole pull.
            TemplateBill::parse(record.templateText);
        } catch (const TemplateFormatError& error) {
            AppLog::warn(
                log::tag::print, QStringLiteral("skip template %1: %2").arg(record.templateId, QString::fromUtf8(error.what())));
            continue;
        }
        const QString key = templateTypeKey(*type);
        // With two readable records of one type, the later one in the answer replaces the earlier
        // in both maps, so text and id stay paired.
        templates.insert(key, record.templateText);
        ids.insert(key, record.templateId);
    }
    // The maps hold this answer alone, with nothing carried over from the stored set. No design
    // switches are passed, unlike in a save.
    co_await container.read(posSettingsProvider).setDesignedTemplates(ids, locationId, templates);
    co_return true;
}

QCoro::Task<void> saveDesignedTemplate(ProviderContainer& container, TemplateType type, TemplateBill bill) {
    const std::weak_ptr<void> alive = container.aliveToken();
    const std::optional<Session> session = container.read(sessionProvider).state();
    // Reaches the caller when the task is awaited; without a session there is no store to save to.
    if (!session) throw std::logic_error("no session");
    const QString store = storeOf(session);
    const QString locationId = session->locationId;
    const QString key = templateTypeKey(type);
    auto& settings = container.read(posSettingsProvider);

    const PosSettings before = co_await settings.document();
    // Nothing has been sent yet, so a store change here ends the save without a trace on the
    // server.
    if (!stillAt(alive, container, store)) co_return;
    std::optional<QString> knownId;
    // An id known for another location must not be sent with this store's template; knownId then
    // stays empty.
    if (before.designedTemplatesLocationId == locationId && before.designedTemplateIds.contains(key))
        knownId = before.designedTemplateIds.value(key);
    const QString xml = bill.toXml();
    const QString author = session->fullName.isEmpty() ? session->username : session->fullName;
    auto gateway = container.read(maintenanceGatewayProvider);
    const PosIdentity identity = session->identity();
    const QString name = bill.templateName.value_or(QString());
    const QString savedId = co_await gateway->saveInvoiceTemplate(identity, xml, knownId, name, key, author);
    // Saved on the server for the store it was made at; this terminal's
    // settings now belong to another store and stay as they are.
    if (!stillAt(alive, container, store)) {
        AppLog::info(log::tag::print, QStringLiteral("designed template saved while the store changed; kept on the server only"));
        co_return;
    }

    // Read again because the settings may have changed while the server was saving; merging into
    // `before` would undo a refresh that finished meanwhile.
    const PosSettings current = co_await settings.document();
    if (!stillAt(alive, container, store)) co_return;
    const bool sameStore = current.designedTemplatesLocationId == locationId;
    // Entries of another location are left out: the merge starts from empty maps, so one set does
    // not mix two stores.
    QMap<QString, QString> templates = sameStore ? current.designedTemplates : QMap<QString, QString>();
    QMap<QString, QString> ids = sameStore ? current.designedTemplateIds : QMap<QString, QString>();
    templates.insert(key, xml);
    ids.insert(key, savedId);
    // Only the saved kind switches to its designed template.
    const bool invoice = type == TemplateType::invoice;
    const std::optional<bool> useInvoice = invoice ? std::optional<bool>(true) : std::nullopt;
    const std::optional<bool> useOrder = invoice ? std::nullopt : std::optional<bool>(true);
    // The switch left as nullopt belongs to the kind that was not saved.
    co_await settings.setDesignedTemplates(ids, locationId, templates, useInvoice, useOrder);
}

void startDesignedTemplatesRefresh(ProviderContainer& container, const QString& failureText) {
    startGuarded(refreshInBackground(container.aliveToken(), &container, failureText));
}

void installDesignedTemplateHooks(ShellNeighbours& hooks, ProviderContainer& container) {
    const std::weak_ptr<void> alive = container.aliveToken();
    ProviderContainer* owner = &container;
    // Captures the weak token beside the raw pointer, so a hook called after the container is gone
    // returns without touching it.
    hooks.refreshDesignedTemplates = [alive, owner] {
        if (!alive.lock()) return;
        startDesignedTemplatesRefresh(*owner, QStringLiteral("designed templates refresh failed"));
    };
}

}  // namespace vyk
