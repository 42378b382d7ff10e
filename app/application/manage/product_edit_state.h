#pragma once

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "domain/catalog/product.h"
#include "domain/search/ordered_products.h"
#include "domain/catalog/product_draft.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

class AppLocalizations;
class ProductWriteGateway;

/// What the product dialog is opened with.
struct ProductEditSetup {
    std::optional<Product> existing{};  ///< nothing: a new record
    std::optional<QString> initialCategory{};
    bool service = false;         ///< a new record is a service
    bool productBarcode = true;   ///< the store shows the product code row
    bool sellWholesale = false;   ///< the store sells at a wholesale price level
    QString accountPrefix{};      ///< prefix of fresh ids ("" when signed out)
    QString locationId{};         ///< the session's store
};

/// The dialog's editable values, as the fields show them.
struct ProductEditFields {
    QString code, name, barcode, price, cost, wholesale, priceBigSale, note;
    std::optional<QString> unit, maker, category;
    bool active = true;
    std::optional<QString> image{};

    bool operator==(const ProductEditFields&) const = default;
};

/// The field errors of a failed validation; empty texts when valid.
struct ProductEditErrors {
    QString name, price;
    bool ok() const { return name.isEmpty() && price.isEmpty(); }
};

enum class ManageSaveOutcome {
    Saved,    ///< stored; the dialog closes
    Invalid,  ///< a field rule failed; nothing stored
    Busy,     ///< a save is running (or nobody is signed in); nothing started
    Failed,   ///< the write failed: errorText() says why, Save works again
};

/// What the product dialog needs of the store's catalogue, read in one pass
/// so the dialog holds no copy of it: the distinct category, unit and maker
/// names (trimmed, sorted) and the id of each category name.
struct ProductEditCatalogue {
    QStringList categories;
    QStringList units;
    QStringList makers;
    /// Category name trimmed and case-folded → the first product's category id.
    QHash<QString, QString> categoryIds;

    /// `activeOnly`: products not offered for sale (status other than "1")
    /// are passed over.
    static ProductEditCatalogue of(const std::vector<Product>& products, bool activeOnly);
    static ProductEditCatalogue of(const OrderedProducts& products, bool activeOnly);
};

/// The product dialog without widgets: initial values, validation, the
/// server draft and change draft, the local record, and the two save paths.
/// Fresh ids come from the injected source. Held by shared_ptr so a server
/// save runs to its end even when the dialog has gone.
class ProductEditState : public std::enable_shared_from_this<ProductEditState> {
public:
    using IdSource = std::function<QString(const QString& prefix)>;
    using StoreProduct = std::function<void(const Product&)>;

    /// `catalogue`: the store's active products, for the choice lists and
    /// the category ids.
    ProductEditState(ProductEditSetup setup, const std::vector<Product>& catalogue, IdSource newId);
    ProductEditState(ProductEditSetup setup, ProductEditCatalogue catalogue, IdSource newId);
    /// The catalogue is read from `catalogue` once, when first needed (a
    /// choice list is opened, a category id is looked up): a store's whole
    /// product list is not walked while the dialog opens.
    ProductEditState(ProductEditSetup setup, std::function<ProductEditCatalogue()> catalogue, IdSource newId);

    ProductEditFields fields;

    const ProductEditSetup& setup() const { return _setup; }
    const ProductEditFields& initial() const { return _initial; }
    bool isNew() const { return !_setup.existing.has_value(); }
    /// The picture chosen in this dialog that the stored product lacks, as
    /// the JPEG bytes a save sends; nothing when unchanged or cleared.
    std::optional<QByteArray> pickedPicture() const { return newImageBytes(!isNew()); }
    bool isService() const { return _isService; }
    bool showsCodeRow() const { return !_isService && _setup.productBarcode; }
    bool showsWholesalePrice() const { return !_isService && _setup.sellWholesale; }
    QString title(const AppLocalizations& l) const;

    QStringList existingCategories() const;
    QStringList existingUnits() const;
    QStringList existingMakers() const;

    ProductEditErrors validate(const AppLocalizations& l) const;
    /// The price differs from the stored one (for the price-edit guard).
    bool priceChanged() const;

    /// The full draft of a new record.
    ProductDraft draft() const;
    /// Only what differs from the stored product.
    ProductDraft changes() const;
    /// The record a local save writes: the stored product with the dialog's
    /// fields laid over it, so what the dialog does not show is kept.
    Product localProduct();
    QString categoryIdFor(const QString& name);

    bool saving() const { return _saving; }
    /// A picked picture is still being read and shrunk: a save now would
    /// store the record without it, so Save waits (returns Busy).
    void setPictureBusy(bool busy) { _pictureBusy = busy; }
    bool pictureBusy() const { return _pictureBusy; }
    /// Save and Reset are offered: no save runs and no picture is pending.
    bool canSave() const { return !_saving && !_pictureBusy; }
    const QString& errorText() const { return _error; }
    const ProductEditErrors& fieldErrors() const { return _fieldErrors; }
    /// The server's copy after an accepted server save.
    const std::optional<Product>& accepted() const { return _accepted; }

    /// Writes localProduct() through `store`. A failing write shows
    /// "Error: " and its text and leaves Save usable.
    ManageSaveOutcome saveLocally(const StoreProduct& store, const AppLocalizations& l);
    /// Creates or updates on the server, then stores the server's copy. A
    /// refusal shows its text; the input stays. When the server accepted and
    /// only the local write failed, the next call retries that write alone.
    QCoro::Task<ManageSaveOutcome> saveOnServer(std::shared_ptr<ProductWriteGateway> gateway, PosIdentity identity,
                                                StoreProduct store, const AppLocalizations& l);

    /// Fields back to their opening values; error and saving flag kept.
    void reset();

private:
    ManageSaveOutcome storeAccepted(const StoreProduct& store, const AppLocalizations& l);
    Decimal bigSale() const;
    std::optional<QByteArray> newImageBytes(bool onlyWhenChanged) const;

    const ProductEditCatalogue& catalogue() const;

    ProductEditSetup _setup;
    mutable std::function<ProductEditCatalogue()> _catalogueSource;
    mutable std::optional<ProductEditCatalogue> _catalogue;
    IdSource _newId;
    bool _isService = false;
    ProductEditFields _initial;
    std::optional<QString> _freshProductId;
    bool _saving = false;
    bool _pictureBusy = false;
    QString _error;
    ProductEditErrors _fieldErrors;
    std::optional<Product> _accepted;
};

}  // namespace vyk
