#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/permissions.h"
#include "domain/params/system_params.h"

namespace vyk {

class SaleScreenHost;
struct SaleScreenNeighbours;

/// The screen that opens the quick access dialog.
enum class QuickAccessHost { normalSale, orderMode, buttonSale, restaurant };

/// What an entry of the quick access dialog does.
enum class QuickAccessAction {
    normalMode,
    buttonMode,
    orderMode,
    addProduct,
    addService,
    addProductGroup,
    addCustomer,
    addCustomerGroup,
    printerSetting,
    printerSharing,
    peripherals,
    findInvoices,
    findOrders,
    fullSync,
    secondScreen,
    statistics,
    shortcuts,
    bookTable,
    arrangeTable,
    returnGoods,
    splitTable,
    syncConfiguration,
};

struct QuickAccessItem {
    QuickAccessAction action{};
    QString label{};
    /// A disabled entry is shown greyed and does nothing.
    bool enabled = true;
};

struct QuickAccessGroup {
    QString title{};
    std::vector<QuickAccessItem> items{};
};

/// What decides the groups: built once when the dialog opens.
struct QuickAccessInputs {
    QuickAccessHost host = QuickAccessHost::normalSale;
    /// The store's parameters; none while they load.
    std::optional<SystemParams> params{};
    std::function<bool(Permission)> can{};
    /// The restaurant host passed a split-table action.
    bool hasSplitTable = false;
};

/// The titled groups of the quick access dialog for a host, in the current
/// language. An entry whose dialog nobody provides yet (an unbound hook of
/// `neighbours`) is disabled.
std::vector<QuickAccessGroup> quickAccessGroups(const QuickAccessInputs& inputs,
                                                const SaleScreenNeighbours& neighbours);

/// The dialog's title: "Quick access".
QString quickAccessTitle();

/// What the entries run.
struct QuickAccessServices {
    std::function<void(const QString&)> go;
    std::function<void(const QString&)> push;
    /// A permission guard that explains a refusal with the given text.
    std::function<bool(SaleScreenHost&, Permission, const QString& refusal)> ensurePermission;
    /// The local products' and customers' category names (none while loading).
    std::function<QStringList()> productCategoryNames;
    std::function<QStringList()> customerCategoryNames;
    /// The full master-data pull; throws on failure.
    std::function<QCoro::Task<QString>()> fullSync;
    std::function<std::shared_ptr<SaleScreenNeighbours>()> neighbours;
    /// The host's own actions; a missing one does nothing.
    std::function<QCoro::Task<void>()> onInvoiceLookup;
    std::function<QCoro::Task<void>()> onOrderLookup;
    std::function<QCoro::Task<void>()> onReturnGoods;
    std::function<QCoro::Task<void>()> onSplitTable;
};

/// Runs an entry's action (the dialog has closed already).
QCoro::Task<void> runQuickAccessAction(QuickAccessAction action, SaleScreenHost& host, QuickAccessServices services);

/// The distinct non-empty names, sorted by character code.
QStringList distinctSortedNames(const QStringList& names);

}  // namespace vyk
