/*
 * Builds the titled groups of entries for a dialog and later runs the entry the user picked. The
 * first half chooses groups from the host screen, the store parameters and the permissions, and
 * greys entries whose neighbour hook is unset. The second half takes the picked action and either
 * goes to a route, opens a neighbour's dialog or awaits a host callback. The two halves share
 * nothing but the action enum, so the runner fetches the neighbours anew and tests each hook again
 * before calling it.
 */
#include "application/sale/quick_access_groups.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/permissions.h"
#include "application/sale/sale_screen_host.h"
#include "application/sale/sale_screen_neighbours.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

using QA = QuickAccessAction;

// Declared ahead to carry the default argument, which C++ does not allow the definition below to
// repeat.
QuickAccessItem qaItem(QA action, bool enabled = true);

// There is no default case, so compilers that warn about unhandled enum values can point to an
// action without a label. A value outside the enum gets an empty label.
QString quickAccessLabel(QA action) {
    switch (action) {
        case QA::normalMode: return pickText("Bán thường", "Normal mode", "Vente normale");
        case QA::buttonMode: return pickText("Bán chọn sản phẩm", "Button Mode", "Vente");
        case QA::orderMode: return pickText("Đặt hàng", "Order mode", "Vente par commande");
        case QA::addProduct: return pickText("Thêm sản phẩm", "Add product", "Ajouter un produit");
        case QA::addService: return pickText("Thêm dịch vụ", "Add service", "Ajouter un service");
        case QA::addProductGroup:
            return pickText("Thêm nhóm sản phẩm", "Add product category", "Ajouter une catégorie de produits");
        case QA::addCustomer: return pickText("Thêm khách hàng", "Add customer", "Ajouter un client");
        case QA::addCustomerGroup:
            return pickText("Thêm nhóm khách hàng", "Add customer category", "Ajouter une catégorie de clients");
        case QA::printerSetting:
            return pickText("Cài đặt in", "Printer Setting", "Configuration de l'imprimante");
        case QA::printerSharing: return pickText("Chia sẻ máy in", "Printer sharing", "Partage de l’imprimante");
        case QA::peripherals:
            return pickText("Tích hợp thiết bị", "Peripherals setting", "Configuration des périphériques");
        case QA::findInvoices: return pickText("Tra cứu hóa đơn", "Find invoices", "Rechercher une facture");
        case QA::findOrders: return pickText("Tra cứu đơn hàng", "Find orders", "Chercher la commande");
        case QA::fullSync:
            return pickText("Cập nhật tất cả dữ liệu", "Synchronize All Data", "Synchroniser toutes les données");
        case QA::secondScreen: return pickText("Bật màn hình phụ", "Turn on 2nd screen", "Activer 2ème écran");
        case QA::statistics: return pickText("Số liệu", "Statistics", "Statistiques");
        case QA::shortcuts: return pickText("Phím tắt", "Shortcut", "Raccourci");
        case QA::bookTable: return pickText("Đặt bàn", "Book table", "Réserver une table");
        case QA::arrangeTable: return pickText("Xếp bàn", "Arrange table", "Arranger les tables");
        case QA::returnGoods: return pickText("Trả hàng", "Return", "Retour");
        case QA::splitTable: return pickText("Tách bàn", "Split table", "Séparer la table");
        case QA::syncConfiguration:
            return pickText("Cấu hình đồng bộ", "Synchronous configuration", "Configuration synchrone");
    }
    return {};
}

QuickAccessItem qaItem(QA action, bool enabled) { return QuickAccessItem{action, quickAccessLabel(action), enabled}; }

// An unset callback counts as a refusal: the groups that need the permission are then left out and
// the sync entry is greyed.
bool qaCan(const QuickAccessInputs& inputs, Permission permission) {
    return inputs.can && inputs.can(permission);
}

// Adding a category takes two dialogs, first the name and then the editor opened with that name,
// so its entry needs both hooks. With an editor but no name dialog, the first two entries work and
// the third is greyed.
QuickAccessGroup qaProductsGroup(const SaleScreenNeighbours& n) {
    const bool editor = static_cast<bool>(n.productEditor);
    return {pickText("Sản phẩm", "Products", "Produit"),
            {qaItem(QA::addProduct, editor), qaItem(QA::addService, editor),
             qaItem(QA::addProductGroup, editor && n.groupName)}};
}

// Follows the products group: the customer category entry needs the name dialog as well as the
// customer editor.
QuickAccessGroup qaCustomersGroup(const SaleScreenNeighbours& n) {
    const bool editor = static_cast<bool>(n.customerEditor);
    return {pickText("Khách hàng", "Customers", "Client"),
            {qaItem(QA::addCustomer, editor), qaItem(QA::addCustomerGroup, editor && n.groupName)}};
}

// Printer settings and peripherals lead to routes and depend on no hook, so they stay enabled.
// Sharing opens a neighbour's dialog and is greyed without it.
QuickAccessGroup qaSettingsGroup(const SaleScreenNeighbours& n) {
    return {pickText("Cài đặt", "Settings", "Configuration"),
            {qaItem(QA::printerSetting), qaItem(QA::printerSharing, static_cast<bool>(n.printSharing)),
             qaItem(QA::peripherals)}};
}

}  // namespace

QString quickAccessTitle() { return pickText("Tiện ích", "Quick access", "Accès rapide"); }

// The order of the push_back calls is the order on screen. A normal sale with both permissions and
// parameters still loading gets six groups: selling mode, products, customers, settings, data and
// extra. Order mode in the same state gets three: selling mode, settings and extra.
std::vector<QuickAccessGroup> quickAccessGroups(const QuickAccessInputs& inputs,
                                                const SaleScreenNeighbours& neighbours) {
    std::vector<QuickAccessGroup> groups;
    // Lacking this permission greys the sync entry but keeps it in view, while a missing product
    // or customer permission drops the whole group.
    const bool fullSync = qaCan(inputs, Permission::fullSync);
    // The restaurant has its own set of groups and returns early, so nothing after this block
    // applies to it.
    if (inputs.host == QuickAccessHost::restaurant) {
        QuickAccessGroup selling{pickText("Bán hàng", "Selling", "Vente"),
                                 {qaItem(QA::bookTable, static_cast<bool>(neighbours.bookTable)),
                                  qaItem(QA::arrangeTable, static_cast<bool>(neighbours.arrangeTable))}};
        // While the parameters load the return entry is shown; it is left out once they are known
        // and sellReturn is off.
        if (!inputs.params || inputs.params->sellReturn) selling.items.push_back(qaItem(QA::returnGoods));
        // Splitting is a callback of the host and not a neighbour hook, so its state comes from
        // the inputs.
        selling.items.push_back(qaItem(QA::splitTable, inputs.hasSplitTable));
        groups.push_back(std::move(selling));
        if (qaCan(inputs, Permission::manageProducts)) groups.push_back(qaProductsGroup(neighbours));
        if (qaCan(inputs, Permission::manageCustomers)) groups.push_back(qaCustomersGroup(neighbours));
        groups.push_back(qaSettingsGroup(neighbours));
        groups.push_back({pickText("Dữ liệu", "Data", "Données"),
                          {qaItem(QA::fullSync, fullSync),
                           qaItem(QA::statistics, static_cast<bool>(neighbours.statistics))}});
        QuickAccessGroup extra{pickText("Mở rộng", "Extra", "Extra"),
                               {qaItem(QA::secondScreen), qaItem(QA::shortcuts)}};
        // The opposite rule to the return entry: this one appears once the parameters are loaded
        // and the flag is set.
        if (inputs.params && inputs.params->synchronizeOrderToDravel) {
            extra.items.push_back(qaItem(QA::syncConfiguration, static_cast<bool>(neighbours.syncConfiguration)));
        }
        groups.push_back(std::move(extra));
        return groups;
    }
    // The normal and button sale hosts get the same groups; order mode is the one exception from
    // here on.
    const bool orderMode = inputs.host == QuickAccessHost::orderMode;
    // Parameters that are still loading count as pro mode, so the mode entries are shown until a
    // loaded value says otherwise.
    if (!inputs.params || inputs.params->isProModeEnabled()) {
        groups.push_back({pickText("Chế độ bán hàng", "Selling Mode", "Mode de vente"),
                          {qaItem(QA::normalMode), qaItem(QA::buttonMode), qaItem(QA::orderMode)}});
    }
    // Order mode leaves out the product and customer groups whatever the permissions say.
    if (!orderMode && qaCan(inputs, Permission::manageProducts)) groups.push_back(qaProductsGroup(neighbours));
    if (!orderMode && qaCan(inputs, Permission::manageCustomers)) groups.push_back(qaCustomersGroup(neighbours));
    groups.push_back(qaSettingsGroup(neighbours));
    if (!orderMode) {
        groups.push_back({pickText("Dữ liệu", "Data", "Données"),
                          {qaItem(QA::findInvoices), qaItem(QA::findOrders), qaItem(QA::fullSync, fullSync)}});
    }
    groups.push_back({pickText("Mở rộng", "Extra", "Extra"),
                      {qaItem(QA::secondScreen), qaItem(QA::statistics, static_cast<bool>(neighbours.statistics)),
                       qaItem(QA::shortcuts)}});
    return groups;
}

// Empty names are dropped first, then the rest is sorted and deduplicated. Case counts as a
// difference: "b", "", "B", "b" gives "B", "b".
QStringList distinctSortedNames(const QStringList& names) {
    QStringList out;
    for (const QString& name : names)
        if (!name.isEmpty()) out << name;
    // By character code, not by locale.
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    // std::unique removes equal neighbours and nothing else, so it relies on the sort above having
    // brought duplicates together.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

namespace {

// Filled by position, so the order of the fields matters: refusal, title and saved message, each
// in Vietnamese, English and French. The pointers must refer to text that outlives the dialog, as
// string literals do. The saved texts carry a %1 for the group name.
struct QaGroupTexts {
    const char* refusalVi;
    const char* refusalEn;
    const char* refusalFr;
    const char* titleVi;
    const char* titleEn;
    const char* titleFr;
    const char* savedVi;
    const char* savedEn;
    const char* savedFr;
};

// Returns the chosen name, or none when permission is refused, the hook is missing, the dialog
// gives no name or an empty one, or the host has gone meanwhile. The host and services are
// references held across a suspension, so the caller must await this task while both are still
// alive. The texts and names are copied into the coroutine's own frame.
QCoro::Task<std::optional<QString>> qaAskGroupName(SaleScreenHost& host, const QuickAccessServices& services,
                                                   Permission permission, QaGroupTexts texts, QStringList names) {
    // The guard explains the refusal to the user with the text given here, so the coroutine ends
    // without a message of its own.
    if (services.ensurePermission &&
        !services.ensurePermission(host, permission, pickText(texts.refusalVi, texts.refusalEn, texts.refusalFr)))
        co_return std::nullopt;
    // The shared pointer is held in this frame, which keeps the neighbours alive while their
    // dialog is open.
    const auto neighbours = services.neighbours ? services.neighbours() : nullptr;
    if (!neighbours || !neighbours->groupName) co_return std::nullopt;
    // Taken before the wait, because the host may close while the dialog is open and must not be
    // touched afterwards without asking the token.
    const auto life = host.lifeToken();
    const QStringList offered = distinctSortedNames(names);
    const QString title = pickText(texts.titleVi, texts.titleEn, texts.titleFr);
    const auto name = co_await neighbours->groupName(host, offered, title);
    // The mounted check has to come before the snack bar call below, which uses the host.
    if (!name || name->isEmpty() || !isHostMounted(life, host)) co_return std::nullopt;
    // The name is put into all three texts first; pick then chooses among finished strings.
    const QString vi = QString::fromUtf8(texts.savedVi), en = QString::fromUtf8(texts.savedEn),
                  fr = QString::fromUtf8(texts.savedFr);
    // Nothing is stored at this point. The message tells the user that the group is saved along
    // with its first entry, and the caller opens the editor next.
    host.showSnackBar(appL10n().pick(vi.arg(*name), en.arg(*name), fr.arg(*name)));
    co_return name;
}

}  // namespace

// The services are taken by value so that their callbacks live in the coroutine frame until the
// action ends. The lambdas below capture that frame by reference, which holds because each task
// they return is awaited here before the frame goes away. An action whose callback or hook is
// unset ends quietly, except the full sync, which reports an error.
QCoro::Task<void> runQuickAccessAction(QuickAccessAction action, SaleScreenHost& host, QuickAccessServices services) {
    auto go = [&services](const char* route) {
        if (services.go) services.go(QString::fromLatin1(route));
    };
    auto push = [&services](const char* route) {
        if (services.push) services.push(QString::fromLatin1(route));
    };
    const auto neighbours = services.neighbours ? services.neighbours() : nullptr;
    // Takes a pointer to member, so one helper serves all the neighbour dialogs that need nothing
    // but the host. The hook is copied into a local that lives as long as the dialog's task.
    auto dialog = [&](SaleScreenNeighbours::Dialog SaleScreenNeighbours::*hook) -> QCoro::Task<void> {
        if (!neighbours) co_return;
        auto open = (*neighbours).*hook;
        if (open) co_await open(host);
    };
    // The reference points into the services held by the outer frame, so it stays valid while the
    // callback is suspended.
    auto hostAction = [](const std::function<QCoro::Task<void>()>& run) -> QCoro::Task<void> {
        if (run) co_await run();
    };
    // A category is passed when the user has just named a new group; without one the editor gets
    // no initial category.
    auto productEditor = [&](bool service, std::optional<QString> category) -> QCoro::Task<void> {
        if (!neighbours || !neighbours->productEditor) co_return;
        ProductEditorRequest request;
        request.isService = service;
        request.initialCategory = category;
        co_await neighbours->productEditor(host, request);
    };
    auto customerEditor = [&](std::optional<QString> group) -> QCoro::Task<void> {
        if (!neighbours || !neighbours->customerEditor) co_return;
        const std::optional<QString> initialGroup = group;
        co_await neighbours->customerEditor(host, initialGroup);
    };
    // Plain navigation goes through go or push and finishes at once, while dialogs and host
    // actions are awaited, so the returned task completes after they do.
    switch (action) {
        case QA::normalMode: go("/pos/normal"); break;
        case QA::buttonMode: go("/pos"); break;
        case QA::orderMode: go("/pos/order"); break;
        case QA::addProduct:
        // Both actions share one permission and one editor; the comparison in the call below turns
        // the action into the service flag.
        case QA::addService: {
            if (services.ensurePermission &&
                !services.ensurePermission(host, Permission::manageProducts,
                                           pickText("Bạn không có quyền thêm sản phẩm.",
                                                  "You are not authorized to add a product.",
                                                  "Vous n’êtes pas autorisé à ajouter un produit.")))
                break;
            const std::optional<QString> noCategory;
            co_await productEditor(action == QA::addService, noCategory);
            break;
        }
        case QA::addProductGroup: {
            const QaGroupTexts texts{
                "Bạn không có quyền thêm nhóm sản phẩm.",
                "You are not authorized to add a product category.",
                "Vous n’êtes pas autorisé à ajouter une catégorie de produits.",
                "Thêm mới nhóm hàng hóa",
                "Add product category",
                "Ajouter une catégorie de produits",
                "Nhóm \"%1\" được lưu cùng mặt hàng đầu tiên của nhóm — thêm một mặt hàng để hoàn tất.",
                "Group \"%1\" is saved together with its first item — add an item to finish.",
                "Le groupe « %1 » est enregistré avec son premier article — ajoutez un article pour terminer."};
            // Existing names are offered in the dialog. An unset callback gives an empty list, and
            // the user can still be asked for a name.
            const QStringList names =
                services.productCategoryNames ? services.productCategoryNames() : QStringList();
            const auto name = co_await qaAskGroupName(host, services, Permission::manageProducts, texts, names);
            // No name means the user was refused or cancelled, or the host has gone, so the editor
            // must not open. Otherwise it opens for a product, not a service, with the new
            // category filled in.
            if (name) co_await productEditor(false, name);
            break;
        }
        case QA::addCustomer: {
            if (services.ensurePermission &&
                !services.ensurePermission(host, Permission::manageCustomers,
                                           addCustomerRefusal()))
                break;
            const std::optional<QString> noGroup;
            co_await customerEditor(noGroup);
            break;
        }
        case QA::addCustomerGroup: {
            const QaGroupTexts texts{
                "Bạn không có quyền thêm nhóm khách hàng.",
                "You are not authorized to add a customer category.",
                "Vous n’êtes pas autorisé à ajouter une catégorie de clients.",
                "Thêm mới nhóm khách hàng",
                "Add customer category",
                "Ajouter une catégorie de clients",
                "Nhóm \"%1\" được lưu cùng khách hàng đầu tiên của nhóm — thêm một khách để hoàn tất.",
                "Group \"%1\" is saved together with its first customer — add a customer to finish.",
                "Le groupe « %1 » est enregistré avec son premier client — ajoutez un client pour terminer."};
            const QStringList names =
                services.customerCategoryNames ? services.customerCategoryNames() : QStringList();
            const auto name = co_await qaAskGroupName(host, services, Permission::manageCustomers, texts, names);
            // The new group reaches the customer editor as its initial group, the same two steps
            // as for a product category.
            if (name) co_await customerEditor(name);
            break;
        }
        case QA::printerSetting: push("/settings/print"); break;
        case QA::printerSharing: co_await dialog(&SaleScreenNeighbours::printSharing); break;
        case QA::peripherals: push("/devices"); break;
        case QA::findInvoices: co_await hostAction(services.onInvoiceLookup); break;
        case QA::findOrders: co_await hostAction(services.onOrderLookup); break;
        case QA::fullSync: {
            // The sync may outlast the screen, so the token is taken before the first wait.
            const auto life = host.lifeToken();
            host.showSnackBar(pickText("Đang cập nhật tất cả dữ liệu…", "Updating all data…",
                                     "Mise à jour de toutes les données…"));
            QString error;
            // A separate flag marks success, because an exception may carry an empty message and
            // the error text alone could not tell the two outcomes apart.
            bool done = false;
            try {
                // A missing sync callback is turned into an exception so that it takes the same
                // path as a failed sync: a log entry and an error message.
                if (!services.fullSync) throw std::runtime_error("no master-data sync");
                co_await services.fullSync();
                done = true;
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
            // Logged before the mounted check, so a failure leaves a trace even when the screen
            // has closed.
            if (!done) log::warn(QStringLiteral("ui"), QStringLiteral("master data sync failed"), error);
            if (!isHostMounted(life, host)) break;
            // On failure the exception's own text follows the translated prefix.
            host.showSnackBar(done ? pickText("Đã cập nhật tất cả dữ liệu", "All data updated",
                                            "Toutes les données ont été mises à jour")
                                   : pickText("Lỗi đồng bộ: ", "Sync error: ", "Erreur de synchronisation: ") + error);
            break;
        }
        case QA::secondScreen: push("/customer-display"); break;
        case QA::statistics: co_await dialog(&SaleScreenNeighbours::statistics); break;
        case QA::shortcuts: push("/hotkeys"); break;
        case QA::bookTable: co_await dialog(&SaleScreenNeighbours::bookTable); break;
        case QA::arrangeTable: co_await dialog(&SaleScreenNeighbours::arrangeTable); break;
        case QA::returnGoods: co_await hostAction(services.onReturnGoods); break;
        case QA::splitTable: co_await hostAction(services.onSplitTable); break;
        case QA::syncConfiguration: co_await dialog(&SaleScreenNeighbours::syncConfiguration); break;
    }
}

}  // namespace vyk
