#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/sale_uploads.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class OrderRepository;

/// The lists last set per store key, kept for the whole process so that a
/// rebuilt HeldSales starts from the list it had.
using HeldSalesByStore = QHash<QString, std::vector<SaleDocument>>;

/// The held (paused) sales of the signed-in account at the chosen store,
/// newest first. Bound to one store key at a time; a reload or an adoption
/// meant for an earlier binding is dropped.
class HeldSales : public QObject {
    Q_OBJECT
public:
    HeldSales(std::shared_ptr<HeldSalesByStore> byStore, std::function<std::shared_ptr<OrderRepository>()> orders,
              QObject* parent = nullptr);

    const std::vector<SaleDocument>& state() const { return _state; }
    const QString& storeKey() const { return _storeKey; }

    /// Binds to a store ("" account: signed out): starts from the kept list,
    /// follows adopted codes and schedules a reload.
    void bind(const QString& accountId, const QString& locationId, Observable<InvoiceCodeAdopted> adopted);

    /// Stops following the current binding (its reload and adoptions are dropped).
    void unbind();

    void hold(const SaleDocument& document);
    void forget(const QString& documentId);
    /// Reads the store's paused invoices from the database.
    void reload();

signals:
    void changed();

private:
    void set(std::vector<SaleDocument> list);
    void adopt(const InvoiceCodeAdopted& event, std::uint64_t binding);

    std::shared_ptr<HeldSalesByStore> _byStore;
    std::function<std::shared_ptr<OrderRepository>()> _orders;
    std::vector<SaleDocument> _state;
    QString _accountId;
    QString _locationId;
    QString _storeKey;
    std::uint64_t _binding = 0;
    Subscription _adopted;
};

/// The held sales the sale screens list: paused ones other than the cart's.
std::vector<SaleDocument> visibleHeldSales(const std::vector<SaleDocument>& held, const QString& cartId);

}  // namespace vyk
