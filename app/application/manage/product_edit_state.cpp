/*
 * Holds what a product dialog edits and turns it into either a server draft or a complete local
 * record. The constructor fills the opening values, which stay untouched as the basis for reset()
 * while `fields` takes the edits. Both save paths check canSave(), then validate, then raise the
 * saving flag, and only a failure lowers it again. The server path also keeps the accepted copy,
 * so a failed local write can be repeated without another server call. The choice lists and
 * category ids come from a catalogue that is read on first use.
 */
#include "application/manage/product_edit_state.h"

#include <algorithm>
#include <exception>

#include <QSet>

#include "application/manage/manage_form_numbers.h"
#include "domain/errors/product_write_exception.h"
#include "domain/gateway/product_write_gateway.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Blank text counts as no choice, so "  " and a missing value open the dialog alike.
std::optional<QString> productEditChoice(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    return manageFormTrimmedOrNone(*value);
}

/// Adds the trimmed name once (`seen` remembers what the list holds).
void addProductEditName(const std::optional<QString>& name, QStringList& names, QSet<QString>& seen) {
    if (!name) return;
    const QString trimmed = name->trimmed();
    // The comparison is case-sensitive: " Tea " and "Tea" give one entry, "Tea" and "tea" give
    // two.
    if (trimmed.isEmpty() || seen.contains(trimmed)) return;
    seen.insert(trimmed);
    names.push_back(trimmed);
}

/// A choice against the stored name: none when equal, "" when cleared.
std::optional<QString> productEditChangedName(const std::optional<QString>& choice,
                                              const std::optional<QString>& stored) {
    // Missing and blank are treated as the same. With "Box" stored, no choice gives "" (clear it),
    // "Box " gives nothing and "Bag" gives "Bag".
    const QString now = choice.value_or(QString()).trimmed();
    if (now == stored.value_or(QString()).trimmed()) return std::nullopt;
    return now;
}

/// The choice lists of `products`, any list of products in order.
template <typename Products>
ProductEditCatalogue productEditCatalogueOfList(const Products& products, bool activeOnly) {
    ProductEditCatalogue catalogue;
    QSet<QString> seenCategories;
    QSet<QString> seenUnits;
    QSet<QString> seenMakers;
    for (const Product& product : products) {
        if (activeOnly && product.dispStatus != QLatin1String("1")) continue;
        addProductEditName(product.categoryName, catalogue.categories, seenCategories);
        addProductEditName(product.unitName, catalogue.units, seenUnits);
        addProductEditName(product.manufactureName, catalogue.makers, seenMakers);
        // Only products with both a category id and a name can supply an id; the name alone still
        // reaches the choice list.
        if (!product.defaultProductCategoryId.isEmpty() && product.categoryName) {
            const QString key = product.categoryName->trimmed().toCaseFolded();
            // The first product wins, so the order of `products` decides which id a name gets. The
            // folded key lets "Tea" and "tea" share one id even though both are listed.
            if (!catalogue.categoryIds.contains(key)) catalogue.categoryIds.insert(key, product.defaultProductCategoryId);
        }
    }
    // QString's `<` compares code units, not by language rules, so "Z" sorts before "a" and
    // accented letters come after plain ones.
    std::sort(catalogue.categories.begin(), catalogue.categories.end());
    std::sort(catalogue.units.begin(), catalogue.units.end());
    std::sort(catalogue.makers.begin(), catalogue.makers.end());
    return catalogue;
}

}  // namespace

ProductEditCatalogue ProductEditCatalogue::of(const std::vector<Product>& products, bool activeOnly) {
    return productEditCatalogueOfList(products, activeOnly);
}

ProductEditCatalogue ProductEditCatalogue::of(const OrderedProducts& products, bool activeOnly) {
    return productEditCatalogueOfList(products, activeOnly);
}

// Passes false for `activeOnly`, so every product in the list counts; a caller wanting fewer must
// filter beforehand.
ProductEditState::ProductEditState(ProductEditSetup setup, const std::vector<Product>& catalogue, IdSource newId)
    : ProductEditState(std::move(setup), ProductEditCatalogue::of(catalogue, false), std::move(newId)) {}

// Wraps the ready catalogue in a function, so all constructors end in the one below and
// catalogue() has a single way to load.
ProductEditState::ProductEditState(ProductEditSetup setup, ProductEditCatalogue catalogue, IdSource newId)
    : ProductEditState(
          std::move(setup), [catalogue = std::move(catalogue)] { return catalogue; }, std::move(newId)) {}

ProductEditState::ProductEditState(ProductEditSetup setup, std::function<ProductEditCatalogue()> catalogue,
                                   IdSource newId)
    : _setup(std::move(setup)), _catalogueSource(std::move(catalogue)), _newId(std::move(newId)) {
    if (const std::optional<Product>& p = _setup.existing) {
        // For a stored record the product type alone decides, and `_setup.service` is ignored.
        _isService = p->productType == QLatin1String("3");
        _initial.code = p->productCode;
        _initial.name = p->productName;
        _initial.barcode = p->barcode.value_or(QString());
        _initial.note = p->note.value_or(QString());
        _initial.price = manageFormNumberText(p->price);
        _initial.cost = manageFormNumberText(p->costPrice);
        _initial.wholesale = manageFormNumberText(p->wholesalePrice);
        _initial.priceBigSale = manageFormNumberText(p->priceBigSale);
        _initial.unit = productEditChoice(p->unitName);
        _initial.maker = productEditChoice(p->manufactureName);
        // A stored product without a category opens with the setup's initial category. As
        // changes() compares with the stored product and not with `_initial`, that preset is sent
        // as a change even if nobody touches the field.
        const bool hasCategory = p->categoryName && !p->categoryName->trimmed().isEmpty();
        _initial.category = productEditChoice(hasCategory ? p->categoryName : _setup.initialCategory);
        // Only "0" opens as inactive; a blank or other status opens as active.
        _initial.active = p->dispStatus != QLatin1String("0");
        _initial.image = p->imageData;
    } else {
        _isService = _setup.service;
        _initial.category = productEditChoice(_setup.initialCategory);
    }
    // The edits start as a copy, so `_initial` remains what reset() returns to.
    fields = _initial;
}

QString ProductEditState::title(const AppLocalizations& l) const {
    if (isNew()) {
        return _isService ? l.pick(QStringLiteral("Thêm mới dịch vụ"), QStringLiteral("Add service"),
                                   QStringLiteral("Ajouter un service"))
                          : l.pick(QStringLiteral("Thêm mới hàng hóa"), QStringLiteral("Add product"),
                                   QStringLiteral("Ajouter un produit"));
    }
    return _isService ? l.pick(QStringLiteral("Sửa dịch vụ"), QStringLiteral("Edit service"),
                               QStringLiteral("Modifier le service"))
                      : l.pick(QStringLiteral("Sửa hàng hóa"), QStringLiteral("Edit product"),
                               QStringLiteral("Modifier le produit"));
}

const ProductEditCatalogue& ProductEditState::catalogue() const {
    if (!_catalogue) {
        // A null source gives an empty catalogue. If the source throws, nothing is cached and the
        // source is kept, so the next call tries again.
        _catalogue = _catalogueSource ? _catalogueSource() : ProductEditCatalogue{};
        _catalogueSource = nullptr;  // what it holds (a store's reader) is not needed any more
    }
    // The reference points into the cached member, so it is valid only as long as this state
    // lives.
    return *_catalogue;
}

QStringList ProductEditState::existingCategories() const {
    return catalogue().categories;
}
QStringList ProductEditState::existingUnits() const {
    return catalogue().units;
}
QStringList ProductEditState::existingMakers() const {
    return catalogue().makers;
}

// Only the name and the price can block a save; the other number fields fall back to 0 when they
// cannot be read.
ProductEditErrors ProductEditState::validate(const AppLocalizations& l) const {
    ProductEditErrors errors;
    if (fields.name.trimmed().isEmpty()) errors.name = manageRequiredText(l);
    // Repeats the clean-up of manageFormNumber() because that function would hide the difference
    // checked here: "abc" must be an error while "0" is a valid price.
    QString price = fields.price.trimmed();
    price.replace(u',', u'.');
    if (price.isEmpty()) {
        errors.price = manageRequiredText(l);
    } else if (!Decimal::tryParse(price)) {
        errors.price = l.pick(QStringLiteral("Số không hợp lệ"), QStringLiteral("Invalid number"),
                              QStringLiteral("Nombre invalide"));
    }
    return errors;
}

Decimal ProductEditState::bigSale() const {
    // A blank field follows the normal price: with price "10" and a blank field this is 10, while
    // a typed "0" stays 0.
    return manageFormNumber(fields.priceBigSale.trimmed().isEmpty() ? fields.price : fields.priceBigSale);
}

bool ProductEditState::priceChanged() const {
    if (isNew()) return false;
    const Product& stored = *_setup.existing;
    if (manageFormNumber(fields.price) != stored.price) return true;
    // The second price counts only while the wholesale price is shown, so a store without it sees
    // a change of the normal price alone.
    return showsWholesalePrice() && bigSale() != stored.priceBigSale;
}

std::optional<QByteArray> ProductEditState::newImageBytes(bool onlyWhenChanged) const {
    // The image text is either a link or base64 data. A link holds no picture bytes, so there is
    // nothing to send.
    if (!fields.image || fields.image->startsWith(QLatin1String("http"))) return std::nullopt;
    // The stored text is compared as it stands, before decoding. A new record has nothing to
    // compare with, so its picture passes this test.
    if (onlyWhenChanged && _setup.existing && fields.image == _setup.existing->imageData) return std::nullopt;
    return QByteArray::fromBase64(fields.image->toLatin1());
}

ProductDraft ProductEditState::draft() const {
    // Unlike changes(), this fills the text and number values whether or not they were edited; a
    // missing unit, category or maker goes out as "". C++ requires these initializers to follow
    // the order in which the members are declared.
    return ProductDraft{
        .productCode = fields.code.trimmed(),
        .productName = fields.name.trimmed(),
        .productType = _isService ? QStringLiteral("3") : QStringLiteral("1"),
        .price = manageFormNumber(fields.price),
        .priceBigSale = bigSale(),
        .wholesalePrice = manageFormNumber(fields.wholesale),
        .averagePrice = manageFormNumber(fields.cost),
        .unitName = fields.unit.value_or(QString()),
        .categoryName = fields.category.value_or(QString()),
        .manufactureName = fields.maker.value_or(QString()),
        .description = fields.note.trimmed(),
        .dispStatus = std::nullopt,
        .image = newImageBytes(false),
    };
}

ProductDraft ProductEditState::changes() const {
    // A new record has no stored product to compare with, so its changes are the whole draft.
    if (isNew()) return draft();
    const Product& stored = *_setup.existing;
    ProductDraft out;
    // Nothing means unchanged and "" means cleared: a stored note "Cold" gives nothing for "Cold "
    // and "" for an emptied field.
    const auto changedText = [](const QString& now, const QString& before) -> std::optional<QString> {
        const QString trimmed = now.trimmed();
        if (trimmed == before.trimmed()) return std::nullopt;
        return trimmed;
    };
    // Values are compared, not texts, so typing "12,5" over a stored 12.5 is no change.
    const auto changedNumber = [](const Decimal& now, const Decimal& before) -> std::optional<Decimal> {
        if (now == before) return std::nullopt;
        return now;
    };
    out.productCode = changedText(fields.code, stored.productCode);
    out.productName = changedText(fields.name, stored.productName);
    out.price = changedNumber(manageFormNumber(fields.price), stored.price);
    // Through bigSale() this can change along with the price: with both stored as 10, clearing
    // this field and setting the price to 12 sends 12 for both.
    out.priceBigSale = changedNumber(bigSale(), stored.priceBigSale);
    out.wholesalePrice = changedNumber(manageFormNumber(fields.wholesale), stored.wholesalePrice);
    out.averagePrice = changedNumber(manageFormNumber(fields.cost), stored.costPrice);
    out.unitName = productEditChangedName(fields.unit, stored.unitName);
    out.categoryName = productEditChangedName(fields.category, stored.categoryName);
    out.manufactureName = productEditChangedName(fields.maker, stored.manufactureName);
    out.description = changedText(fields.note, stored.note.value_or(QString()));
    const QString status = fields.active ? QStringLiteral("1") : QStringLiteral("0");
    if (status != stored.dispStatus.trimmed()) out.dispStatus = status;
    out.image = newImageBytes(true);
    return out;
}

QString ProductEditState::categoryIdFor(const QString& name) {
    const QHash<QString, QString>& ids = catalogue().categoryIds;
    const auto known = ids.constFind(name.trimmed().toCaseFolded());
    // The lookup goes from the most to the least specific source: a known name, then the product's
    // own id, then a fresh id. " TEA " finds the id stored under "tea".
    if (known != ids.cend()) return *known;
    if (_setup.existing && !_setup.existing->defaultProductCategoryId.isEmpty()) {
        return _setup.existing->defaultProductCategoryId;
    }
    // Not remembered here, so each call that gets this far asks for another id, unlike the product
    // id in localProduct().
    return _newId(_setup.accountPrefix);
}

Product ProductEditState::localProduct() {
    // Start from the stored record: tax, unit and maker ids, options and the
    // short description are not in the form and must survive the save.
    Product product = _setup.existing.value_or(Product{});
    if (!_setup.existing) {
        // The id is created once and reused, so a retry after a failed write addresses the same
        // record instead of adding a second one.
        if (!_freshProductId) _freshProductId = _newId(_setup.accountPrefix);
        product.productId = *_freshProductId;
    }
    product.productCode = fields.code.trimmed();
    product.productName = fields.name.trimmed();
    product.productType = _isService ? QStringLiteral("3") : QStringLiteral("1");
    product.barcode = manageFormTrimmedOrNone(fields.barcode);
    product.note = manageFormTrimmedOrNone(fields.note);
    product.price = manageFormNumber(fields.price);
    QString bigSaleText = fields.priceBigSale.trimmed();
    bigSaleText.replace(u',', u'.');
    // Blank, "0" and unreadable text all mean no separate price, so the normal price is used: with
    // price 10, "0" gives 10 and "8,5" gives 8.5. This differs from bigSale(), which keeps a typed
    // 0.
    const std::optional<Decimal> bigSaleValue =
        bigSaleText.isEmpty() || bigSaleText == QLatin1String("0") ? std::nullopt : Decimal::tryParse(bigSaleText);
    product.priceBigSale = bigSaleValue.value_or(product.price);
    product.wholesalePrice = manageFormNumber(fields.wholesale);
    product.costPrice = manageFormNumber(fields.cost);
    const std::optional<QString> unit = fields.unit ? manageFormTrimmedOrNone(*fields.unit) : std::nullopt;
    const std::optional<QString> maker = fields.maker ? manageFormTrimmedOrNone(*fields.maker) : std::nullopt;
    // A changed name no longer matches the stored entry's id.
    if (unit != product.unitName) product.defaultProductUnitId.clear();
    if (maker != product.manufactureName) product.manufactureId.clear();
    // The names are overwritten only now because the two comparisons above need the stored ones.
    product.unitName = unit;
    product.manufactureName = maker;
    product.categoryName = fields.category ? manageFormTrimmedOrNone(*fields.category) : std::nullopt;
    // Without a category the id is emptied too, and no fresh id is used up.
    product.defaultProductCategoryId = product.categoryName ? categoryIdFor(*product.categoryName) : QString();
    // A stored product keeps its location; the session's store is used for a new record or one
    // that has none.
    product.locationId = _setup.existing && _setup.existing->locationId ? _setup.existing->locationId
                                                                        : std::optional<QString>(_setup.locationId);
    product.imageData = fields.image;
    product.dispStatus = fields.active ? QStringLiteral("1") : QStringLiteral("0");
    return product;
}

ManageSaveOutcome ProductEditState::saveLocally(const StoreProduct& store, const AppLocalizations& l) {
    // Checked before validation, so a refused call leaves the shown field errors as they were.
    if (!canSave()) return ManageSaveOutcome::Busy;
    _fieldErrors = validate(l);
    if (!_fieldErrors.ok()) return ManageSaveOutcome::Invalid;
    _saving = true;
    _error.clear();
    try {
        store(localProduct());
    } catch (const std::exception& error) {
        _saving = false;
        _error = manageErrorText(l, QString::fromStdString(error.what()));
        return ManageSaveOutcome::Failed;
    }
    // `_saving` stays true after success, so a second Save on the same dialog returns Busy instead
    // of writing again.
    return ManageSaveOutcome::Saved;
}

// `_accepted` must hold a value here. A failure leaves it in place, which is what lets the next
// saveOnServer() call repeat just this write.
ManageSaveOutcome ProductEditState::storeAccepted(const StoreProduct& store, const AppLocalizations& l) {
    try {
        store(*_accepted);
    } catch (const std::exception& error) {
        _saving = false;
        _error = manageErrorText(l, QString::fromStdString(error.what()));
        return ManageSaveOutcome::Failed;
    }
    return ManageSaveOutcome::Saved;
}

QCoro::Task<ManageSaveOutcome> ProductEditState::saveOnServer(std::shared_ptr<ProductWriteGateway> gateway,
                                                              PosIdentity identity, StoreProduct store,
                                                              const AppLocalizations& l) {
    // `l` is still a reference and is used after the wait, so the caller must keep it alive until
    // the task ends.
    auto self = shared_from_this();  // the write completes even when the dialog goes
    if (!canSave() || identity.accountId.isEmpty()) co_return ManageSaveOutcome::Busy;
    _fieldErrors = validate(l);
    if (!_fieldErrors.ok()) co_return ManageSaveOutcome::Invalid;
    _saving = true;
    _error.clear();
    // Placed after validation, so a retry still needs valid fields, but what it stores is the copy
    // the server returned earlier and not the present fields.
    if (_accepted) co_return storeAccepted(store, l);  // never a second create
    try {
        // Two statements: a co_await inside ?: is miscompiled by some compilers.
        if (isNew()) {
            Product created = co_await gateway->createProduct(identity, draft());
            // Set only once the reply has arrived, so a refused request leaves it empty and the
            // next Save asks the server again.
            _accepted = std::move(created);
        } else {
            Product updated = co_await gateway->updateProduct(identity, _setup.existing->productId, changes());
            _accepted = std::move(updated);
        }
    } catch (const ProductWriteException& error) {
        log::info(log::tag::product, QStringLiteral("product ") +
                                         (isNew() ? QStringLiteral("create") : QStringLiteral("edit")) +
                                         QStringLiteral(" not saved offline=") +
                                         (error.offline() ? QStringLiteral("true") : QStringLiteral("false")));
        _saving = false;
        // The exception's own message is shown without the "Error: " prefix that local write
        // failures get.
        _error = error.message();
        co_return ManageSaveOutcome::Failed;
    }
    co_return storeAccepted(store, l);
}

// The accepted server copy and the fresh product id are kept as well, so a save after a reset
// still continues the same record.
void ProductEditState::reset() { fields = _initial; }

}  // namespace vyk
