/*
 * Holds the paused sales of one account and store, with a copy per store key in a shared map. bind
 * shows the kept copy at once and lets a database read replace it shortly after. hold, forget,
 * reload and adopt finish in set, which updates map and state together and then signals. bind and
 * unbind raise a counter, by which late callbacks notice that they belong to an earlier binding.
 */
#include "core/held_sales.h"

#include <QTimer>

#include "core/app_log.h"
#include "domain/repository/order_repository.h"

namespace vyk {

HeldSales::HeldSales(std::shared_ptr<HeldSalesByStore> byStore,
                     std::function<std::shared_ptr<OrderRepository>()> orders, QObject* parent)
    : QObject(parent), _byStore(std::move(byStore)), _orders(std::move(orders)) {}

void HeldSales::bind(const QString& accountId, const QString& locationId, Observable<InvoiceCodeAdopted> adopted) {
    const std::uint64_t binding = ++_binding;
    _adopted.cancel();
    _accountId = accountId;
    _locationId = locationId;
    // Account "a1" at location "s2" gives "a1|s2". An empty account gives an empty key whatever
    // the location, and then nothing is followed or reloaded.
    _storeKey = accountId.isEmpty() ? QString() : accountId + QLatin1Char('|') + locationId;
    if (!_storeKey.isEmpty()) {
        _adopted = adopted.subscribe([this, binding](const InvoiceCodeAdopted& event) { adopt(event, binding); });
        // The read waits for the event loop, so bind returns with the kept list first. Passing
        // this as context cancels the call if the object is destroyed before.
        QTimer::singleShot(0, this, [this, binding] {
            if (binding == _binding) reload();
        });
    }
    _state = _byStore->value(_storeKey);
    emit changed();
}

void HeldSales::unbind() {
    // Only the callbacks are cut off; the list and store key stay readable.
    ++_binding;
    _adopted.cancel();
}

void HeldSales::set(std::vector<SaleDocument> list) {
    (*_byStore)[_storeKey] = list;
    _state = std::move(list);
    emit changed();
}

void HeldSales::hold(const SaleDocument& document) {
    // The sale goes to the front and its older copy is left out: holding a again in [b, a] gives
    // [a, b], not a duplicate.
    std::vector<SaleDocument> list{document};
    for (const auto& held : _state) {
        if (held.id != document.id) list.push_back(held);
    }
    set(std::move(list));
}

void HeldSales::forget(const QString& documentId) {
    std::vector<SaleDocument> list;
    for (const auto& held : _state) {
        if (held.id != documentId) list.push_back(held);
    }
    set(std::move(list));
}

void HeldSales::reload() {
    if (_storeKey.isEmpty()) return;
    const std::uint64_t binding = _binding;
    std::vector<SaleDocument> list;
    try {
        list = _orders()->pausedInvoices(_accountId, _locationId);
    } catch (const std::exception& e) {
        AppLog::warn(QStringLiteral("sale"), QStringLiteral("paused invoices read failed"),
                     QString::fromUtf8(e.what()));
        // Leaving before set keeps the current list, so a failed read does not look like a store
        // without paused sales.
        return;
    }
    // A reload meant for an earlier store is dropped.
    if (binding != _binding) return;
    set(std::move(list));
}

void HeldSales::adopt(const InvoiceCodeAdopted& event, std::uint64_t binding) {
    if (binding != _binding) return;
    std::vector<SaleDocument> list = _state;
    for (auto& held : list) {
        if (held.id != event.entityId) continue;
        held.remoteId = event.remoteId;
        // An event may bring a remote id without a code; the code already held then stays.
        if (event.code && !event.code->isEmpty()) held.code = event.code;
        set(std::move(list));
        return;
    }
}

std::vector<SaleDocument> visibleHeldSales(const std::vector<SaleDocument>& held, const QString& cartId) {
    std::vector<SaleDocument> visible;
    for (const auto& document : held) {
        if (document.id != cartId && document.dispStatus == QLatin1String("4")) visible.push_back(document);
    }
    return visible;
}

}  // namespace vyk
