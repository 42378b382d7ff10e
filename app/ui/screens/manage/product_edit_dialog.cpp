/*
 * Builds the dialog that edits one product or service, and carries its save through to the server
 * or to the local store. One shared ProductEditState sits in the middle: input widgets write into
 * its fields as the user types, while reset copies the fields back into the widgets. Opening the
 * editor prepares that state and a ProductEditSaving, shows the panel and waits for it to close. A
 * save validates, asks the price guard when the price changed, then runs as a coroutine that
 * closes the route on success or reports on the error line.
 */
#include "ui/screens/manage/product_edit_dialog.h"

#include <QLabel>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "application/access/permission_guards.h"
#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/manage/manage_writes.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "core/guard_host.h"
#include "core/permissions.h"
#include "core/session.h"
#include "data/images/product_image_file_store.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/product_list_cache.h"
#include "domain/gateway/product_write_gateway.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "domain/repository/product_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/manage/image_pick_field.h"
#include "ui/screens/manage/manage_form_parts.h"
#include "ui/widgets/group_create_dialog.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/product_image_cache.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_decimal_input_formatter.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_pick_with_create.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

/// A new picture the server accepted shows on the sale tiles at once: it goes
/// into the account's picture files under its product, and the cache forgets
/// what it held for the product's address.
void showSavedProductPicture(const Product& product, const QByteArray& jpeg) {
    // Without a current file store this part is skipped, and only the cached picture below is
    // dropped.
    if (auto files = ProductImageFileStore::current()) {
        // The version is taken from the picture's bytes: "saved-" plus the first 12 hex digits of
        // their SHA-1, 18 characters in all. The same picture saved twice gets the same version, a
        // changed one gets another.
        const QString version = QStringLiteral("saved-") +
                                QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Sha1).toHex().left(12));
        // The product is already stored when this runs, so a failed write of the picture file is
        // logged and goes no further. Letting it escape would break off the store step that called
        // this.
        try {
            files->put(product.productId, version, jpeg);
        } catch (const std::exception& error) {
            log::warn(log::tag::product, QStringLiteral("saved product picture not kept"), QString::fromUtf8(error.what()));
        }
    }
    // Only an http address is forgotten; a product with no image, or with some other kind of image
    // value, leaves the cache as it is. This also runs when the file write above failed.
    if (product.imageData && ProductImageCache::isHttpUrl(*product.imageData))
        ProductImageCache::instance().forget(*product.imageData);
}


// Shared by the form's rows, so that their fields start at the same left edge.
constexpr int kProductLabelWidth = 146;

/// Asks a name for a new unit or maker (a plain prompt) or category (the
/// shared group form, over the existing categories) and chooses it.
QCoro::Task<> createProductChoice(QPointer<QWidget> context, QString label, QString title, bool group,
                                  QStringList existing, std::function<void(const QString&)> choose) {
    // Callers start this coroutine without awaiting it, so its arguments are taken by value: they
    // have to last while the name dialog is open, after the click handler has returned.
    std::optional<QString> name;
    if (group)
        name = co_await showGroupCreateDialog(context, std::move(existing), title);
    else
        name = co_await showV1NamePrompt(context, label, title);
    // A cancelled prompt gives no value and an empty name is ignored. The context is tested last
    // because the product dialog may have been destroyed during the wait; then nothing is chosen.
    if (name && !name->isEmpty() && context) choose(*name);
}

/// The price guard explains a refusal on the form's own error line while the
/// form is open.
class ProductPriceGuardHost : public GuardHost {
public:
    explicit ProductPriceGuardHost(QLabel* error) : _error(error) {}
    // Counts as shown only while the label still exists and its window is visible, so a guard can
    // tell that a message would reach nobody.
    bool isShown() const override { return _error && _error->window() && _error->window()->isVisible(); }
    void showSnackBar(const QString& text) override {
        if (_error) setManageErrorLine(_error, text);
    }

private:
    // Clears itself when the label is destroyed, which turns both methods into harmless no-answers
    // instead of reads of a dead widget.
    QPointer<QLabel> _error;
};

// Runs one save, started from the button and not awaited. The widgets come in as QPointers because
// they may be gone when the save returns, whereas the state is shared and the saving functions are
// copied, so both last until the coroutine ends. The buttons go busy before the first wait, which
// keeps a second click from starting another save.
QCoro::Task<> runProductSave(QPointer<V1DialogRoute> route, std::shared_ptr<ProductEditState> state,
                             ProductEditSaving saving, QPointer<QLabel> error, QPointer<V1FormActions> actions) {
    if (actions) actions->setBusy(true);
    const ManageSaveOutcome outcome = co_await saving.save(state);
    if (outcome == ManageSaveOutcome::Saved) {
        // Closing with true is what the opener reads as saved. The buttons are left busy on this
        // path, since the dialog is on its way out.
        if (route) route->close(true);
        co_return;
    }
    // On any outcome but Saved the dialog stays open with what the user typed, and the state
    // supplies the message.
    if (error) setManageErrorLine(error, state->errorText());
    // The buttons come back only if the state accepts a save again; otherwise they stay busy.
    if (actions) actions->setBusy(!state->canSave());
}

}  // namespace

// Rows appear in the order in which they are added here. For a service the barcode, unit, maker,
// bulk and cost price, status and picture are left out, so the pointers to such widgets stay null
// and later steps test them.
QWidget* makeProductEditDialog(V1DialogRoute& route, std::shared_ptr<ProductEditState> state, ProductEditSaving saving) {
    const AppLocalizations& l = appL10n();
    QPointer<V1DialogRoute> r(&route);
    const bool product = !state->isService();
    auto* scroll = new QScrollArea;
    // The frame draws no focus: Tab goes to the controls it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the body follow the width of the scroll area; without it the body would keep its own
    // size and the fields would not stretch.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The kit's frame lets the panel show through this scroll area.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("productEditBody"));
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(0);
    const QString required = l.pick(QStringLiteral("Bắt buộc"), QStringLiteral("Required"), QStringLiteral("Obligatoire"));

    // Pairs each text input with the field it edits, so reset can refill them in one loop. An
    // input missing from this list would go on showing the old text after a reset.
    QList<QPair<V1TextInput*, QString ProductEditFields::*>> texts;
    // Makes an input that starts with the field's text and writes each change straight back to it.
    // The field is passed as a pointer to member, so one helper serves them all. Prices are kept
    // as typed text too; the number flag only adds a rule on what can be entered.
    auto text = [&texts, state](const QString& objectName, QString ProductEditFields::*field, int maxLength,
                                bool number = false, int lines = 1) {
        V1TextInputOptions options{.text = state->fields.*field, .maxLines = lines, .maxLength = maxLength};
        if (number) options.inputRule = new V1DecimalInputFormatter(2, false);
        auto* input = new V1TextInput(std::move(options));
        input->setObjectName(objectName);
        QObject::connect(input, &V1TextInput::textChanged, input,
                         [state, field](const QString& value) { state->fields.*field = value; });
        texts.append({input, field});
        return input;
    };
    // Adding the row to the column also gives its widgets a parent, so they are deleted along with
    // the body.
    auto row = [column](const QString& label, QWidget* field, bool isRequired = false) {
        column->addWidget(new V1FormRow(label, field, isRequired, kProductLabelWidth));
    };

    // Stays null when the state hides the code row; the choice of the first focus further down
    // depends on that.
    V1TextInput* code = nullptr;
    if (state->showsCodeRow()) {
        code = text(QStringLiteral("productCode"), &ProductEditFields::code, 25);
        row(l.pick(QStringLiteral("Mã sản phẩm"), QStringLiteral("Product code"), QStringLiteral("Code produit")), code);
    }
    // Built without the helper because it needs a validator, so its change handler and its entry
    // for reset are added by hand. The validator trims before it tests: three spaces count as
    // empty and show the required text, although the field itself keeps what was typed.
    auto* name = new V1TextInput(V1TextInputOptions{
        .text = state->fields.name,
        .validator = [required](const QString& value) -> std::optional<QString> {
            if (value.trimmed().isEmpty()) return required;
            return std::nullopt;
        },
        .maxLength = 400});
    name->setObjectName(QStringLiteral("productName"));
    QObject::connect(name, &V1TextInput::textChanged, name, [state](const QString& value) { state->fields.name = value; });
    texts.append({name, &ProductEditFields::name});
    row(product ? l.pick(QStringLiteral("Tên sản phẩm"), QStringLiteral("Product name"), QStringLiteral("Nom du produit"))
                : l.pick(QStringLiteral("Tên dịch vụ"), QStringLiteral("Service name"), QStringLiteral("Nom de service")),
        name, true);
    if (product) {
        row(l.pick(QStringLiteral("Mã vạch"), QStringLiteral("Barcode"), QStringLiteral("Code-barres")),
            text(QStringLiteral("productBarcode"), &ProductEditFields::barcode, 50));
    }

    // The names are read when a menu is first needed: the store's product
    // list is not walked while the dialog opens.
    struct Choice {
        std::optional<QString> ProductEditFields::*field;
        QString objectName, label, create, title;
        QStringList (ProductEditState::*options)() const;
    };
    // Category is offered for products and services alike; unit and maker are added for products
    // only. Each entry names its field and the state method that lists its options, so the loop
    // below can treat them the same way.
    std::vector<Choice> choices{
        {&ProductEditFields::category, QStringLiteral("productCategory"),
         l.pick(QStringLiteral("Nhóm hàng hóa"), QStringLiteral("Product category"), QStringLiteral("Catégorie de produits")),
         l.pick(QStringLiteral("Tạo nhóm mới"), QStringLiteral("Add group"), QStringLiteral("Nouveau groupe")),
         l.pick(QStringLiteral("Thêm mới nhóm hàng hóa"), QStringLiteral("Add product category"),
                QStringLiteral("Ajouter une catégorie de produits")),
         &ProductEditState::existingCategories}};
    if (product) {
        choices.push_back({&ProductEditFields::unit, QStringLiteral("productUnit"),
                           l.pick(QStringLiteral("Đơn vị bán"), QStringLiteral("Sale unit"), QStringLiteral("Unité de vente")),
                           l.pick(QStringLiteral("Tạo đơn vị"), QStringLiteral("Add unit"), QStringLiteral("Ajouter une unité")),
                           l.pick(QStringLiteral("Tạo đơn vị"), QStringLiteral("Add unit"), QStringLiteral("Ajouter une unité")),
                           &ProductEditState::existingUnits});
        choices.push_back({&ProductEditFields::maker, QStringLiteral("productMaker"),
                           l.pick(QStringLiteral("Nhà sản xuất"), QStringLiteral("Manufacturer"), QStringLiteral("Fabricant")),
                           l.pick(QStringLiteral("Tạo mới NSX"), QStringLiteral("Add manufacturer"),
                                  QStringLiteral("Ajouter un fabricant")),
                           l.pick(QStringLiteral("Tạo mới NSX"), QStringLiteral("Add manufacturer"),
                                  QStringLiteral("Ajouter un fabricant")),
                           &ProductEditState::existingMakers});
    }
    // A choice made on the spot or a reset shows in the same box: the row
    // keeps its place in the Tab round.
    std::vector<std::function<void()>> showChoices;
    // The callbacks outlive both this loop and the local vector, so they copy the choice, or the
    // parts they need, instead of referring to it.
    for (const Choice& choice : choices) {
        // The create callback needs the widget that is still being constructed. It gets a shared
        // holder that is filled right after construction, and the QPointer inside turns null if
        // the widget is destroyed.
        auto pickRef = std::make_shared<QPointer<V1PickWithCreate>>();
        auto* pick = new V1PickWithCreate(
            state->fields.*choice.field, [state, options = choice.options] { return ((*state).*options)(); },
            [state, field = choice.field](const std::optional<QString>& chosen) { state->fields.*field = chosen; },
            choice.create,
            [body, state, choice, pickRef] {
                // Comparing member pointers tells the category from the others: only it opens the
                // group form and is given the existing names. Unit and maker get a plain prompt
                // and an empty list.
                const bool group = choice.field == &ProductEditFields::category;
                createProductChoice(body, choice.label, choice.title, group,
                                    group ? ((*state).*choice.options)() : QStringList(),
                                    [state, choice, pickRef](const QString& name) {
                                        // The field is written directly, so the new name is kept
                                        // for the save even if the box has gone by then.
                                        state->fields.*choice.field = name;
                                        if (*pickRef) (*pickRef)->setCurrent(name);
                                    });
            });
        *pickRef = pick;
        pick->setObjectName(choice.objectName);
        // Collected for reset, which runs these after the state has its old values back.
        showChoices.push_back([state, field = choice.field, pickRef] {
            if (*pickRef) (*pickRef)->setCurrent(state->fields.*field);
        });
        row(choice.label, pick);
    }

    if (product) column->addWidget(new V1FormDivider);
    auto* price = text(QStringLiteral("productPrice"), &ProductEditFields::price, 20, true);
    // Holds what goes into the price row: the single input, or a pair of retail and wholesale
    // inputs when the state shows a wholesale price for a product.
    QWidget* priceField = price;
    if (product) {
        if (state->showsWholesalePrice()) {
            priceField = new V1FieldPair(
                price, l.pick(QStringLiteral("Giá bán buôn"), QStringLiteral("Wholesale price"), QStringLiteral("Prix de gros")),
                text(QStringLiteral("productBigSale"), &ProductEditFields::priceBigSale, 20, true));
        }
    }
    row(state->showsWholesalePrice()
            ? l.pick(QStringLiteral("Giá bán lẻ"), QStringLiteral("Retail price"), QStringLiteral("Prix de détail"))
            : l.pick(QStringLiteral("Giá bán"), QStringLiteral("Price"), QStringLiteral("Prix de vente")),
        priceField, true);
    // The price has its own error label, because its row may hold a pair of inputs. It stays
    // hidden until a save finds a price error; the left margin of 160 puts the text beyond the 146
    // wide label column.
    auto* priceError = new QLabel;
    priceError->setObjectName(QStringLiteral("productPriceError"));
    setKitTextColor(priceError, QColor::fromRgba(0xFFFF6B5A));
    QFont priceErrorSize;
    priceErrorSize.setPixelSize(12);
    priceError->setFont(priceErrorSize);
    priceError->setContentsMargins(160, 0, 0, 0);
    priceError->hide();
    column->addWidget(priceError);
    if (product) {
        row(l.pick(QStringLiteral("Giá buôn/sỉ"), QStringLiteral("Bulk price"), QStringLiteral("Prix en lot")),
            new V1FieldPair(text(QStringLiteral("productWholesale"), &ProductEditFields::wholesale, 20, true),
                            l.pick(QStringLiteral("Giá vốn"), QStringLiteral("Cost price"), QStringLiteral("Prix de revient")),
                            text(QStringLiteral("productCost"), &ProductEditFields::cost, 20, true)));
        column->addWidget(new V1FormDivider);
    }
    row(l.pick(QStringLiteral("Ghi chú"), QStringLiteral("Note"), QStringLiteral("Note")),
        text(QStringLiteral("productNote"), &ProductEditFields::note, 400, false, 3));
    V1RadioRow* active = nullptr;
    // The option callback has to move the row it belongs to, so it uses the same kind of holder as
    // the choices, filled once the row exists.
    if (product) {
        // The row shows what the dialog holds: it moves with the choice.
        auto activeRef = std::make_shared<QPointer<V1RadioRow>>();
        active = new V1RadioRow(
            state->fields.active,
            {V1RadioRow::Option{true, l.pick(QStringLiteral("Hoạt động"), QStringLiteral("Active"), QStringLiteral("Actif"))},
             V1RadioRow::Option{false, l.pick(QStringLiteral("Không hoạt động"), QStringLiteral("Inactive"),
                                               QStringLiteral("Inactif"))}},
            [state, activeRef](const QVariant& value) {
                state->fields.active = value.toBool();
                if (*activeRef) (*activeRef)->setCurrent(value);
            });
        *activeRef = active;
        active->setObjectName(QStringLiteral("productActive"));
        row(l.pick(QStringLiteral("Trạng thái"), QStringLiteral("Status"), QStringLiteral("Statut")), active);
    }
    // Shared by two senders: a refusal from the price guard and the message of a failed save.
    QLabel* error = makeManageErrorLine();
    column->addWidget(error);

    // The save handler is made before the button row that takes it, so it reaches the buttons
    // through this holder.
    auto actionsRef = std::make_shared<QPointer<V1FormActions>>();
    auto save = [r, state, saving, name, priceError, error, actionsRef] {
        // A click that arrives after the route is gone, or while the state cannot save, does
        // nothing.
        if (!r || !state->canSave()) return;
        // The state judges the whole form, while the name input runs its own validator to show its
        // mark. Both messages are put up before the early return, so a form with no name and a bad
        // price shows the two at once.
        const ProductEditErrors errors = state->validate(appL10n());
        name->validate();
        // Set on every attempt, so a corrected price clears the message left by the one before.
        priceError->setText(errors.price);
        priceError->setVisible(!errors.price.isEmpty());
        if (!errors.ok()) return;
        // Permission is asked only for a valid form whose price changed: someone who may not edit
        // prices can still save a new note. With no guard function given, the question is skipped.
        if (state->priceChanged() && saving.mayEditPrice) {
            // This host lives on the stack, so the guard may use it only during the call.
            ProductPriceGuardHost guard(error);
            if (!saving.mayEditPrice(guard)) return;
        }
        runProductSave(r, state, saving, error, *actionsRef);
    };
    // A product's picture stands beside the form; a service has none.
    ImagePickField* picture = nullptr;
    if (product) {
        picture = new ImagePickField(
            state->fields.image, [state](const std::optional<QString>& image) { state->fields.image = image; },
            QStringLiteral("assets/icons/v1/product_default_220x220.png"));
    }
    // The state goes first because the widgets are refilled from it. With a stored price of 10
    // edited to 12, the field returns to 10, then the input is set to 10, and its change handler
    // merely writes 10 again. The list of inputs is copied here, so it must be complete by this
    // point.
    auto reset = [state, texts, active, showChoices, picture] {
        state->reset();
        if (picture) picture->state().reset(state->fields.image);
        for (const auto& [input, field] : texts) input->setText(state->fields.*field);
        if (active) active->setCurrent(state->fields.active);
        for (const auto& show : showChoices) show();
    };
    auto* actions = new V1FormActions(save, reset);
    *actionsRef = actions;
    if (picture) bindPictureToSave(*picture, state, actions);
    // The dialog refuses to close while a save is under way, so its result still finds the form
    // open.
    route.setCanClose([state] { return !state->saving(); });
    // The first field takes the focus: the code when shown, else the name.
    QWidget* first = code ? code->editor() : name->editor();
    // Queued, so the focus is set from the event loop after the panel has been built and handed
    // over. Using the editor as the context drops the call if it is destroyed before that.
    QMetaObject::invokeMethod(first, [first] { first->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);

    scroll->setMinimumHeight(product ? 520 : 300);
    QWidget* content = scroll;
    if (picture) {
        content = new QWidget;
        auto* beside = new QHBoxLayout(content);
        beside->setContentsMargins(0, 0, 0, 0);
        beside->setSpacing(22);
        // The form takes the spare width; the picture keeps its own and stays at the top.
        beside->addWidget(scroll, 1);
        beside->addWidget(picture, 0, Qt::AlignTop);
    }
    return new V1Dialog(route, V1DialogOptions{.title = state->title(l),
                                               .body = content,
                                               .width = product ? 852 : 596,
                                               .actions = {actions},
                                               .showCloseButton = true,
                                               .bodyInsets = QMargins(20, 16, 12, 16)});
}

/// The choice lists and category ids of the store's products, read from the
/// kept list itself rather than from a copy of a whole store.
static ProductEditCatalogue productEditCatalogueOf(ProviderContainer& container, const QString& locationId) {
    ProductEditCatalogue catalogue;
    // A local repository lets its kept list be read in place. The callback fills a local variable
    // that is returned on the next line, so it counts on being run before readAll returns.
    const std::shared_ptr<ProductRepository> repository = container.read(productRepositoryProvider);
    if (auto* local = dynamic_cast<LocalProductRepository*>(repository.get())) {
        local->listCache().readAll(locationId, [&catalogue](const OrderedProducts& products) {
            catalogue = ProductEditCatalogue::of(products, /*activeOnly=*/true);
        });
        return catalogue;
    }
    // Other repositories offer only a stream, so this takes what arrives during subscribe and
    // cancels at once. The callback refers to a local variable and must not run after the return.
    // If nothing arrives in time, the catalogue is empty.
    Subscription reading = repository
                               ->watchAll(locationId)
                               .subscribe([&catalogue](const std::vector<Product>& products) {
                                   catalogue = ProductEditCatalogue::of(products, /*activeOnly=*/true);
                               });
    reading.cancel();
    return catalogue;
}

// Runs from opening to closing. The container is held by reference and by pointer across the wait,
// so it must outlive the dialog.
QCoro::Task<std::optional<Product>> showProductEditorFor(QWidget* context, ProviderContainer& container,
                                                         std::optional<Product> existing,
                                                         std::optional<QString> initialCategory, bool service) {
    const std::optional<Session>& session = container.read(sessionProvider).state();
    // Without a session the location is an empty string.
    const QString locationId = session ? session->locationId : QString();
    const SystemParams& params = paramsOrDefaults(container.read(systemParamsProvider));
    // The catalogue and the new local id are passed as functions, which leaves it to the state
    // when to ask for them.
    auto state = std::make_shared<ProductEditState>(
        ProductEditSetup{.existing = std::move(existing),
                         .initialCategory = std::move(initialCategory),
                         .service = service,
                         .productBarcode = params.productBarcode,
                         .sellWholesale = params.sellWholesale,
                         .accountPrefix = manage_writes::accountPrefix(container),
                         .locationId = locationId},
        [c = &container, locationId] { return productEditCatalogueOf(*c, locationId); },
        [&container](const QString& prefix) { return container.read(productRepositoryProvider)->newLocalId(prefix); });
    std::shared_ptr<ProductWriteGateway> gateway;
    try {
        gateway = container.read(productWriteGatewayProvider);
    } catch (...) {
        gateway = nullptr;  // no gateway for this back end: the product stays on this terminal
    }
    ProviderContainer* c = &container;
    // The record the last successful write stored, handed back to the caller.
    auto stored = std::make_shared<std::optional<Product>>();
    // A coroutine lambda reads its captures from the closure object and not from its own frame, so
    // the closure has to live until the save has finished, beyond the wait for the server.
    ProductEditSaving saving{
        .save = keepClosureAlive([c, gateway,
                                  stored](std::shared_ptr<ProductEditState> s) -> QCoro::Task<ManageSaveOutcome> {
            // With no gateway the product is written to the local store only, and the record is
            // noted for the caller just the same.
            if (!gateway) {
                co_return s->saveLocally(
                    [c, stored](const Product& p) {
                        manage_writes::storeLocalProduct(*c, p);
                        *stored = p;
                    },
                    appL10n());
            }
            // The session is read when the save starts, not when the dialog opened, so the request
            // carries the identity of that moment, or an empty one without a session.
            const std::optional<Session>& now = c->read(sessionProvider).state();
            const PosIdentity identity = now ? now->identity() : PosIdentity{};
            // Copied before the request, so the picture shown afterwards is the one held when the
            // save began. It is empty when none was picked, and then the tiles are left alone.
            const std::optional<QByteArray> picture = s->pickedPicture();
            ProductEditState::StoreProduct store = [c, stored, picture](const Product& p) {
                manage_writes::storeServerProduct(*c, p);
                if (picture) showSavedProductPicture(p, *picture);
                *stored = p;
            };
            const ManageSaveOutcome outcome = co_await s->saveOnServer(gateway, identity, std::move(store), appL10n());
            co_return outcome;
        }),
        .mayEditPrice = [c](GuardHost& guard) { return ensureCanEditPrice(guard, *c); },
    };
    // The builder is a named local: a temporary in a co_await expression is
    // destroyed twice by some compilers.
    V1DialogBuilder builder = [state, saving](V1DialogRoute& route) { return makeProductEditDialog(route, state, saving); };
    // Closing without a save gives no value or false, and either one returns nothing to the
    // caller.
    const std::optional<bool> saved = co_await showV1Dialog<bool>(context, std::move(builder));
    if (!saved.value_or(false)) co_return std::nullopt;
    co_return *stored;
}

QCoro::Task<bool> showProductEditDialog(QWidget* context, ProviderContainer& container, std::optional<Product> existing,
                                        std::optional<QString> initialCategory, bool service) {
    // Same dialog for callers that need only a yes or no: a returned record means saved.
    const std::optional<Product> saved =
        co_await showProductEditorFor(context, container, std::move(existing), std::move(initialCategory), service);
    co_return saved.has_value();
}

}  // namespace vyk
