#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "application/container/cell.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class SaleScreenHost;
class ProviderContainer;
struct Customer;
struct Product;
struct SaleDocument;

/// What a new product editor starts with.
struct ProductEditorRequest {
    bool isService = false;
    /// The category of a group being created with its first product.
    std::optional<QString> initialCategory{};
};

/// The dialogs and pages that the sale screens open but other parts of the
/// system own: lookups, editors, the back office, support, version,
/// statistics, sync configuration, print sharing, the group-name prompt and
/// the restaurant's booking dialogs. Each hook is empty until its owner binds
/// it; a screen shows the entry of an empty hook disabled, never hidden, so
/// the cashier sees what this terminal does not offer yet. Dialogs open over
/// the host's anchor.
struct SaleScreenNeighbours {
    using Dialog = std::function<QCoro::Task<void>(SaleScreenHost& host)>;

    /// The invoice lookup: the chosen invoice with its lines, or none.
    std::function<QCoro::Task<std::optional<SaleDocument>>(SaleScreenHost& host)> invoiceLookup;
    /// The invoice lookup as a view inside a screen (the restaurant's orders
    /// tab): a new widget, parentless, that hands each picked document, with
    /// its lines, to `picked` and closes nothing.
    std::function<QObject*(SaleScreenHost& host, std::function<void(SaleDocument)> picked)> invoiceLookupView;
    /// The order lookup: the chosen document, or none.
    std::function<QCoro::Task<std::optional<SaleDocument>>(SaleScreenHost& host)> orderLookup;
    /// The product editor for a new product: the saved product, or none.
    std::function<QCoro::Task<std::optional<Product>>(SaleScreenHost& host, ProductEditorRequest request)>
        productEditor;
    /// The customer editor for a new customer (optionally of a new group): the
    /// saved customer, or none.
    std::function<QCoro::Task<std::optional<Customer>>(SaleScreenHost& host, std::optional<QString> initialGroup)>
        customerEditor;
    /// Asks for a new group's name among the existing ones: the typed name, or
    /// none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(SaleScreenHost& host, QStringList existing, QString title)>
        groupName;
    /// Opens the back office, signed in, in the browser.
    Dialog openBackOffice;
    Dialog support;
    Dialog version;
    Dialog statistics;
    Dialog syncConfiguration;
    Dialog printSharing;
    Dialog bookTable;
    Dialog arrangeTable;
};

/// Fills the hooks a part of the system owns, for one container.
using SaleScreenNeighboursBinder = std::function<void(ProviderContainer& container, SaleScreenNeighbours& hooks)>;

/// Adds a binder run for every container's neighbours (the UI layer installs
/// its dialogs at start, as it installs the sale completion).
void installSaleScreenNeighboursBinder(SaleScreenNeighboursBinder binder);

/// The hooks of the sale screens; every hook unbound until an installed
/// binder fills it.
extern const Cell<std::shared_ptr<SaleScreenNeighbours>> saleScreenNeighboursProvider;

}  // namespace vyk
