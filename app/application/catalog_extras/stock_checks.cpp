/*
 * Decides whether stock allows a cart change or a payment, using balances fetched anew from the
 * server. Both checks first obtain the store parameters, then skip products whose stock is not
 * checked, and only then ask for a balance, so no request is made without need. Anything unknown,
 * such as missing parameters, a missing balance or a container that has gone, lets the sale go on.
 * Because the container can disappear during a wait, its alive token is tested before it is used
 * again. ContainerStockChecks offers the same two checks behind the StockChecks interface.
 */
#include "application/catalog_extras/stock_checks.h"

#include <QSet>
#include <algorithm>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/provider_wiring.h"
#include "application/providers/session_providers.h"
#include "domain/exception_text.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"
#include "domain/sale/stock_rules.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

/// Two quantity decisions this close together share one parameter load.
constexpr auto kParamsMaxAge = 30s;

// None stands for "unknown", never for zero: the checks let an unknown balance pass, whereas a
// zero balance refuses.
QCoro::Task<std::optional<Decimal>> loadBalance(Ref ref, QString productId) {
    const auto session = ref.watch(sessionProvider).state();
    auto gateway = optionalGateway(ref, catalogExtrasGatewayProvider);
    if (!session || productId.isEmpty()) co_return std::nullopt;
    try {
        if (!gateway) throw NoGatewayError("catalogExtrasGatewayProvider");
        const PosIdentity identity = session->identity();
        co_return co_await gateway->getProductBalance(identity, session->storeId, productId);
    } catch (...) {
        log::warn(QStringLiteral("http"), QStringLiteral("product balance load failed"),
                  exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

/// The product ids the balance family has members for.
QSet<QString>& balanceProductIds() {
    // One set for the whole process, shared by all containers. Ids are added and not removed, so
    // an id here does not mean that a given container has a cell for it.
    static QSet<QString> ids;
    return ids;
}

// For the name "Milk" and a balance of 3 the English text is "Milk (3 left)".
QString shortageText(const QString& name, const Decimal& balance) {
    const QString amount = balance.toString();
    return pickText(name + QStringLiteral(" (còn ") + amount + u')',
                    name + QStringLiteral(" (") + amount + QStringLiteral(" left)"),
                    name + QStringLiteral(" (il reste ") + amount + u')');
}

// One product's total demand in base units, so lines sold in different units can be added up.
struct ProductNeed {
    QString productId;
    QString name;
    std::optional<QString> option;
    Decimal quantity;
};

/// The document's lines summed per product, in the order products first
/// appear; name and balance option from each product's last line.
std::vector<ProductNeed> needsOf(const SaleDocument& document) {
    std::vector<ProductNeed> needs;
    for (const auto& line : document.details) {
        // Lines of A 2, B 1 and A 3 give A 5, then B 1. The linear search keeps that first-seen
        // order, which is also the order of the shortage text.
        auto found = std::find_if(needs.begin(), needs.end(),
                                  [&](const ProductNeed& need) { return need.productId == line.productId; });
        // insert may move the vector's storage, so found must take the iterator it returns.
        if (found == needs.end()) found = needs.insert(needs.end(), ProductNeed{line.productId, {}, {}, Decimal()});
        found->name = line.productName;
        found->option = line.productBalanceOption;
        found->quantity += line.baseQuantity;
    }
    return needs;
}

// Can be held longer than the container: the raw pointer is followed only after the weak token
// shows that the container is still there.
class ContainerStockChecks : public StockChecks {
public:
    explicit ContainerStockChecks(ProviderContainer& container)
        : _container(&container), _alive(container.aliveToken()) {}

    QCoro::Task<std::optional<Decimal>> stockBlockingBalance(std::optional<QString> balanceOption,
                                                             std::vector<SaleLine> lines, Decimal requestedBase,
                                                             QString productId, QString changedLineId,
                                                             std::optional<Decimal> alreadyDeducted) override {
        if (!_alive.lock()) co_return std::nullopt;
        // The vyk:: prefix is required, as the member of the same name would otherwise hide the
        // free function.
        co_return co_await vyk::stockBlockingBalance(*_container, std::move(balanceOption), std::move(lines),
                                                     std::move(requestedBase), std::move(productId),
                                                     std::move(changedLineId), std::move(alreadyDeducted));
    }
    QCoro::Task<std::optional<QString>> stockShortageForPay(SaleDocument document) override {
        if (!_alive.lock()) co_return std::nullopt;
        co_return co_await vyk::stockShortageForPay(*_container, std::move(document));
    }

private:
    ProviderContainer* _container;
    std::weak_ptr<void> _alive;
};

}  // namespace

const Family<QString, AsyncCell<std::optional<Decimal>>> productBalanceProvider(
    "productBalanceProvider", [](std::string name, const QString& productId) {
        // Noted when the cell is made, since invalidateProductBalances has no other list of the
        // family's members to walk.
        balanceProductIds().insert(productId);
        return std::make_unique<AsyncCell<std::optional<Decimal>>>(
            std::move(name), [productId](Ref ref) { return loadBalance(std::move(ref), productId); });
    });

void invalidateProductBalances(ProviderContainer& container) {
    for (const QString& productId : balanceProductIds()) {
        const auto& cell = productBalanceProvider(productId);
        // The id may have been recorded for another container, so only cells present in this one
        // are marked.
        if (container.exists(cell)) container.invalidate(cell);
    }
}

QCoro::Task<std::optional<Decimal>> freshProductBalance(ProviderContainer& container, QString productId) {
    const auto& cell = productBalanceProvider(productId);
    // Must come before future(), which could otherwise hand back the balance already held.
    container.invalidate(cell);
    try {
        auto balance = container.future(cell);
        co_return co_await balance;
    } catch (...) {
        // The container went while the figure loaded: no figure.
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Decimal>> stockBlockingBalance(ProviderContainer& container,
                                                         std::optional<QString> balanceOption,
                                                         std::vector<SaleLine> lines, Decimal newBaseQuantity,
                                                         QString productId, QString changedLineId,
                                                         std::optional<Decimal> alreadyDeducted) {
    const auto alive = container.aliveToken();
    // Stays zero for an empty or unmatched line id, so a line being added counts as raised from
    // nothing.
    Decimal presentBase;
    if (!changedLineId.isEmpty()) {
        for (const auto& line : lines) {
            if (line.id == changedLineId) presentBase = line.baseQuantity;
        }
    }
    const Decimal projected = projectedProductBaseQuantity(lines, productId, changedLineId, newBaseQuantity);
    // The same sum with the changed line at its present quantity. With another line of 3 and the
    // changed line going from 2 to 4, before is 5 and projected is 7.
    const Decimal before = projectedProductBaseQuantity(lines, productId, changedLineId, presentBase);
    // Lowered, unchanged and non-positive totals pass here, before any server request.
    if (projected <= before || projected <= Decimal()) co_return std::nullopt;

    const auto params = co_await refreshSystemParamsForSale(container, kParamsMaxAge);
    // The token is checked after the wait because freshProductBalance uses the container next.
    if (!params || !alive.lock()) co_return std::nullopt;
    if (!stockCheckEnabledFor(balanceOption, *params)) co_return std::nullopt;
    const auto balance = co_await freshProductBalance(container, productId);
    if (!balance) co_return std::nullopt;
    // Only a total above the limit refuses. With a balance of 5 and 2 already deducted, 7 passes
    // and 8 is refused. The result is the plain balance, 5, without the deducted part.
    if (projected > *balance + alreadyDeducted.value_or(Decimal())) co_return balance;
    co_return std::nullopt;
}

// Takes the document by value so that edits made during the waits cannot change what is being
// checked.
QCoro::Task<std::optional<QString>> stockShortageForPay(ProviderContainer& container, SaleDocument document) {
    const auto alive = container.aliveToken();
    const auto params = co_await refreshSystemParamsForSale(container);
    if (!params) co_return std::nullopt;
    QStringList shortages;
    for (const auto& need : needsOf(document)) {
        // Tested before the balance is fetched: products with nothing to deliver, and every
        // product when inventorySellNegative is on, cost no request.
        if (need.quantity <= Decimal() || params->inventorySellNegative) continue;
        if (!stockCheckEnabledFor(need.option, *params)) continue;
        // Repeated for each product, since the container can go during the previous balance's
        // wait. Shortages found so far are then dropped.
        if (!alive.lock()) co_return std::nullopt;
        const auto balance = co_await freshProductBalance(container, need.productId);
        // An unknown balance is not reported as short, and an exact match passes: needing 5 of 5
        // is fine, needing 6 is listed.
        if (!balance || need.quantity <= *balance) continue;
        shortages.append(shortageText(need.name, *balance));
    }
    if (shortages.isEmpty()) co_return std::nullopt;
    co_return shortages.join(QStringLiteral(", "));
}

const Cell<std::shared_ptr<StockChecks>> stockChecksProvider("stockChecksProvider", [](const Ref& ref) {
    return std::shared_ptr<StockChecks>(std::make_shared<ContainerStockChecks>(ref.container()));
});

}  // namespace vyk
