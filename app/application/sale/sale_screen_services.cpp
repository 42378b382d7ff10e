/*
 * Hands out the services of a screen kind through one process-wide binder, and supplies database
 * and rule look-ups that need no widgets. Each look-up takes what it needs from the container when
 * called. A missing bundle, an empty id or a caught read failure gives an empty or false answer,
 * so the sale can go on without it.
 */
#include "application/sale/sale_screen_services.h"

#include <algorithm>
#include <exception>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "domain/rules/invoice_rules.h"
#include "domain/rules/rule_bundle.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace {

// Holds one binder, empty until installed; installing another replaces it.
SaleScreenServicesBinder& installedSaleScreenBinder() {
    static SaleScreenServicesBinder binder;
    return binder;
}

template <class Fn>
SaleServiceRow saleServiceRow(const char* name, const SaleBinding<Fn>& binding) {
    return SaleServiceRow{QString::fromLatin1(name), binding.bound(), binding.notOffered};
}

}  // namespace

QString saleScreenKindName(SaleScreenKind kind) {
    switch (kind) {
        case SaleScreenKind::normal: return QStringLiteral("normal");
        case SaleScreenKind::tile: return QStringLiteral("tile");
        case SaleScreenKind::restaurant: return QStringLiteral("restaurant");
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return QString();
}

// The names are written by hand, so a service added to the struct needs its own row here too.
std::vector<SaleServiceRow> saleServiceRows(const SaleScreenServices& s) {
    return {saleServiceRow("pickCustomer", s.pickCustomer),
            saleServiceRow("createCustomer", s.createCustomer),
            saleServiceRow("lineFields", s.lineFields),
            saleServiceRow("noteTags", s.noteTags),
            saleServiceRow("customerInactive", s.customerInactive),
            saleServiceRow("returnGoods", s.returnGoods)};
}

void installSaleScreenServicesBinder(SaleScreenServicesBinder binder) { installedSaleScreenBinder() = std::move(binder); }

SaleScreenServices saleScreenServices(ProviderContainer& container, SaleScreenKind kind) {
    const SaleScreenServicesBinder& binder = installedSaleScreenBinder();
    return binder ? binder(container, kind) : SaleScreenServices{};
}

LineFieldRequirements lineFieldRequirementsOf(ProviderContainer& container, const SaleDocument& document,
                                              const SaleLine& line) {
    // This refers to the container's own state, which is why the lambda below takes a copy of the
    // bundle.
    const std::optional<RuleBundle>& bundle = container.read(invoiceRuleBundleProvider).state();
    if (!bundle) return {};
    LineFieldRequirements requirements;
    requirements.fields = bundle->lineFields();
    if (requirements.fields.empty()) return {};
    // A line not on the document is judged on a document of its own.
    SaleDocument judged = document;
    // Matched by id alone: when the id is found, the document keeps its own version of the line,
    // and the passed one goes to the rule separately.
    const bool onDocument = std::any_of(judged.details.begin(), judged.details.end(),
                                        [&line](const SaleLine& l) { return l.id == line.id; });
    if (!onDocument) judged.details = {line};
    const LineCategoryLookup categoryOf = container.read(invoiceRuleCategoryOfProvider);
    // Everything is captured by value, because the dialog may ask after this call has returned and
    // the cart has changed.
    requirements.isRequired = [bundle = *bundle, judged, line, categoryOf](const QString& fieldId) {
        return lineRequiresField(bundle, judged, line, fieldId, categoryOf);
    };
    return requirements;
}

QStringList productNoteTagsOf(ProviderContainer& container, const QString& productId) {
    if (productId.isEmpty()) return {};
    try {
        const std::shared_ptr<ProductRepository> products = container.read(productRepositoryProvider);
        return products ? products->noteTags(productId) : QStringList();
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("db"), QStringLiteral("product note tags load failed"), describeError(error));
        return {};
    }
}

bool storedCustomerInactive(ProviderContainer& container, const QString& customerId) {
    const QString id = customerId.trimmed();
    if (id.isEmpty()) return false;
    try {
        const std::shared_ptr<CustomerRepository> customers = container.read(customerRepositoryProvider);
        if (!customers) return false;
        // The first list the repository gives is the one that decides.
        std::optional<bool> inactive;
        // The callback writes to locals, so the subscription must not outlive them; declared last,
        // it is destroyed first. Only a list delivered during the subscribe call counts, as the
        // result is read right after it.
        Subscription first = customers->watchAll().subscribe([&inactive, &id](const std::vector<Customer>& all) {
            if (inactive) return;
            // Set before the search, so an unknown customer ends as active and later lists are
            // ignored.
            inactive = false;
            for (const Customer& customer : all) {
                if (customer.customerId != id) continue;
                // A stored "0" or an empty status gives true; only exactly "1" gives false.
                inactive = customer.dispStatus != QLatin1String("1");
                break;
            }
        });
        return inactive.value_or(false);
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("sale"), QStringLiteral("customer status lookup failed"), describeError(error));
        return false;
    }
}

}  // namespace vyk
