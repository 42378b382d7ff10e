#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "application/sale/picked_customer.h"
#include "application/sale/sale_screen_kind.h"
#include "domain/catalog/customer.h"
#include "domain/custom_fields/custom_field_def.h"

class QObject;

namespace vyk {

class ProviderContainer;
class SaleScreenHost;
struct SaleDocument;
struct SaleLine;

/// The line custom fields a line's edit dialog asks for ("More information")
/// and which of them a rule requires for that line.
struct LineFieldRequirements {
    std::vector<CustomFieldDef> fields{};
    std::function<bool(const QString& fieldId)> isRequired{};
};

/// One service of a screen kind: the function it runs, or why that kind has
/// no use for it. Never both, never neither: a service left empty would turn
/// its button into one that does nothing.
template <class Fn>
struct SaleBinding {
    Fn run{};
    std::optional<QString> notOffered{};

    static SaleBinding offered(Fn fn) { return SaleBinding{std::move(fn), std::nullopt}; }
    static SaleBinding without(QString why) { return SaleBinding{Fn{}, std::move(why)}; }
    bool bound() const { return static_cast<bool>(run); }
};

/// What the sale screens' dialogs and actions reach, bound per screen kind.
struct SaleScreenServices {
    using PickCustomer = std::function<QCoro::Task<std::optional<PickedCustomer>>(QObject* anchor)>;
    using CreateCustomer =
        std::function<QCoro::Task<std::optional<Customer>>(QObject* anchor, std::optional<QString> initialName)>;
    using LineFields = std::function<LineFieldRequirements(const SaleDocument& document, const SaleLine& line)>;
    using NoteTags = std::function<QStringList(const QString& productId)>;
    using CustomerInactive = std::function<bool(const QString& customerId)>;
    using ReturnGoods =
        std::function<QCoro::Task<void>(SaleScreenHost& host, std::function<void(const QString&)> go)>;

    /// The customer picker, its "Add new" included: the customer header or
    /// block, and the invoice-rule gate's "Pick customer".
    SaleBinding<PickCustomer> pickCustomer;
    /// "Add new" in the picker (and the restaurant's ticket popup).
    SaleBinding<CreateCustomer> createCustomer;
    /// The "More information" block of the line edit dialog.
    SaleBinding<LineFields> lineFields;
    /// The note tags under a line's note.
    SaleBinding<NoteTags> noteTags;
    /// Whether a return of this customer's invoice is refused.
    SaleBinding<CustomerInactive> customerInactive;
    /// The Return action.
    SaleBinding<ReturnGoods> returnGoods;
};

/// One row of the table, for the test that walks it.
struct SaleServiceRow {
    QString service;
    bool bound = false;
    std::optional<QString> notOffered{};
};

/// Every service of `services` by name, in declaration order.
std::vector<SaleServiceRow> saleServiceRows(const SaleScreenServices& services);

/// Builds a screen kind's row of the table; the screens' layer installs it
/// (this layer opens no dialogs).
using SaleScreenServicesBinder = std::function<SaleScreenServices(ProviderContainer&, SaleScreenKind)>;
void installSaleScreenServicesBinder(SaleScreenServicesBinder binder);

/// The installed binder's row for `kind`; every service unbound while none
/// is installed.
SaleScreenServices saleScreenServices(ProviderContainer& container, SaleScreenKind kind);

// ---- Widget-free services the binder uses ----

/// The rule bundle's line fields and the rule that requires each, for the
/// line edit dialog; empty without a bundle.
LineFieldRequirements lineFieldRequirementsOf(ProviderContainer& container, const SaleDocument& document,
                                              const SaleLine& line);
/// The product's note tags from the local database; none on a failure (logged).
QStringList productNoteTagsOf(ProviderContainer& container, const QString& productId);
/// The customer stored on this terminal is inactive (`dispStatus` not "1");
/// an unknown customer or a failed read counts as active.
bool storedCustomerInactive(ProviderContainer& container, const QString& customerId);

}  // namespace vyk
