/*
 * Keeps the walk-in customer under six settings keys and hands it out as one optional value. The
 * constructor and refresh read the keys into the state, while ensureLoaded falls back to the
 * gateway when read gives nothing and writes the answer back through store. The account key marks
 * the owner: read compares it with the session's account, so a customer marked for one account is
 * not handed to another.
 */
#include "core/default_customer.h"

#include <QPointer>

#include "core/app_log.h"
#include "core/error_handling.h"
#include "data/local/pos_database.h"
#include "domain/catalog/customer.h"
#include "domain/gateway/master_data_gateway.h"

namespace vyk {
namespace {

const QString kAccount = QStringLiteral("pos.customer.defaultAccountId");
const QString kName = QStringLiteral("pos.customer.defaultName");
const QString kId = QStringLiteral("pos.customer.defaultId");
const QString kCode = QStringLiteral("pos.customer.defaultCode");
const QString kCategory = QStringLiteral("pos.customer.defaultCategoryId");
const QString kPhone = QStringLiteral("pos.customer.defaultPhone");

// Absent and blank text both become none, so a code that store wrote as "" reads back as none, and
// "  KH01 " reads as "KH01".
std::optional<QString> presentText(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

DefaultCustomer::DefaultCustomer(std::shared_ptr<db::PosDatabase> database, SessionReader session,
                                 GatewayReader gateway, QObject* parent)
    : QObject(parent), _database(std::move(database)), _session(std::move(session)), _gateway(std::move(gateway)) {
    // read calls the session reader and the database, so both members must be set by now. The
    // state is assigned directly, without a changed signal.
    _state = read();
}

std::optional<DefaultCustomerInfo> DefaultCustomer::read() const {
    const QString owner = _database->getSetting(kAccount).value_or(QString()).trimmed();
    const auto session = _session();
    // An empty marker fits whatever account is signed in. A non-empty one must equal the session's
    // account id, and being signed out counts as an empty id, so it then gives none.
    if (!owner.isEmpty() && owner != (session ? session->accountId : QString())) return std::nullopt;
    const auto name = presentText(_database->getSetting(kName));
    // The name decides whether a customer is stored at all: the id and category may come back
    // empty, but a blank name gives none.
    if (!name) return std::nullopt;
    return DefaultCustomerInfo{
        _database->getSetting(kId).value_or(QString()).trimmed(), *name, presentText(_database->getSetting(kCode)),
        _database->getSetting(kCategory).value_or(QString()).trimmed(), presentText(_database->getSetting(kPhone))};
}

void DefaultCustomer::setState(const std::optional<DefaultCustomerInfo>& state) {
    // The signal goes out even when the new value equals the old one.
    _state = state;
    emit changed();
}

void DefaultCustomer::refresh() {
    setState(read());
}

void DefaultCustomer::storeFromServer(db::PosDatabase& database, const QString& accountId, const Customer& customer) {
    store(database, accountId,
          DefaultCustomerInfo{.id = customer.customerId,
                              .name = customer.customerName.trimmed(),
                              .code = presentText(customer.customerCode),
                              .categoryId = customer.customerCategoryId.value_or(QString()),
                              .phone = presentText(customer.customerPhone)});
}

void DefaultCustomer::store(db::PosDatabase& database, const QString& accountId, const DefaultCustomerInfo& info) {
    // One transaction: one account's marker never pairs with another's customer.
    database.transaction([&] {
        database.setSetting(kAccount, accountId);
        database.setSetting(kName, info.name.trimmed());
        database.setSetting(kId, info.id);
        // An absent code or phone is written as empty text, not skipped; otherwise the previous
        // customer's value would stay under the key.
        database.setSetting(kCode, info.code.value_or(QString()));
        database.setSetting(kCategory, info.categoryId);
        database.setSetting(kPhone, info.phone.value_or(QString()));
    });
}

QCoro::Task<std::optional<DefaultCustomerInfo>> DefaultCustomer::ensureLoaded() {
    if (auto stored = read()) {
        setState(stored);
        co_return stored;
    }
    const auto session = _session();
    if (!session) co_return std::nullopt;
    try {
        auto gateway = _gateway();
        // These locals live in the coroutine frame. This object may be deleted during the wait, so
        // the code after co_await uses them and the static store, not the members.
        auto database = _database;
        QPointer<DefaultCustomer> self(this);
        const auto customer = co_await gateway->getDefaultCustomer(session->identity());
        if (!customer || customer->customerName.trimmed().isEmpty()) co_return std::nullopt;
        DefaultCustomerInfo info{customer->customerId, customer->customerName.trimmed(),
                                 presentText(customer->customerCode), customer->customerCategoryId.value_or(QString()),
                                 presentText(customer->customerPhone)};
        // Stored under the account that asked, as read before the wait, even when the session has
        // changed since.
        store(*database, session->accountId, info);
        // The account may have changed meanwhile: this object is then gone.
        if (self) self->setState(info);
        co_return info;
    } catch (...) {
        // A failed lookup is logged and ends as none; the state keeps its earlier value.
        AppLog::warn(QStringLiteral("http"), QStringLiteral("default customer lookup failed"),
                     exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

}  // namespace vyk
