/*
 * Shows the product list of the current location with a filter, and lets the user add, edit or
 * delete a product. Rows come from one of three sources: the kept index of a local repository, a
 * copy of its products until that index is ready, or the list another repository sends. A change
 * in the data or in the filter text leads to showFiltered, which picks the source and lays the
 * rows anew. Loading and indexing may run on a worker, and the coroutines that wait for them check
 * that the screen still exists before they touch it.
 */
#include "ui/screens/manage/product_manage_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/manage/manage_writes.h"
#include "application/manage/product_manage_list_model.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/session.h"
#include "data/repositories/local_product_repository.h"
#include "domain/repository/product_repository.h"
#include "domain/search/vn_search_key.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/manage/fixed_row_list_view.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "ui/screens/manage/manage_list_parts.h"
#include "ui/screens/manage/manage_row_delegate.h"
#include "ui/screens/manage/product_edit_dialog.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

// Started without being awaited. The screen may be destroyed while the dialog is open, hence the
// QPointer; the container is a plain pointer and must outlive the wait.
QCoro::Task<> editProductRow(QPointer<ProductManageScreen> screen, ProviderContainer* container,
                             std::optional<Product> existing) {
    co_await showProductEditDialog(screen, *container, std::move(existing));
    refocusManageScreen(screen);
}

// The product is taken by value, so the question and the deletion concern the row that was chosen
// even if the list changes while the dialog is open.
QCoro::Task<> deleteProductRow(QPointer<ProductManageScreen> screen, ProviderContainer* container, Product product) {
    const AppLocalizations& l = appL10n();
    const QString name = product.productName;
    const QString question =
        l.pick(QStringLiteral("Xóa \"") + name + QStringLiteral("\" khỏi danh mục trên máy này?"),
               QStringLiteral("Remove \"") + name + QStringLiteral("\" from the catalog on this device?"),
               QStringLiteral("Retirer « ") + name + QStringLiteral(" » du catalogue sur cet appareil ?"));
    const QString title =
        l.pick(QStringLiteral("Xóa sản phẩm?"), QStringLiteral("Delete product?"), QStringLiteral("Supprimer le produit ?"));
    const bool yes = co_await confirmManageDelete(screen, question, title);
    // The focus goes back to the screen whatever the answer was.
    refocusManageScreen(screen);
    // A yes given after the screen has been destroyed deletes nothing.
    if (!yes || !screen) co_return;
    manage_writes::deleteProduct(*container, product.productId);
}

}  // namespace

ProductManageScreen::ProductManageScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TabRoundPage(parent), _container(container), _back(std::move(back)) {
    setObjectName(QStringLiteral("ProductManageScreen"));
    applyPageBackground(this);
    const AppLocalizations& l = appL10n();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const QString addText =
        l.pick(QStringLiteral("Thêm sản phẩm"), QStringLiteral("Add product"), QStringLiteral("Ajouter un produit"));
    const PageHeader header =
        makePageHeader({.name = QStringLiteral("ProductManageHeader"),
                        .backName = QStringLiteral("productManageBack"),
                        .title = l.pick(QStringLiteral("Quản lý sản phẩm"), QStringLiteral("Manage products"),
                                        QStringLiteral("Gérer les produits")),
                        .back =
                            [this] {
                                if (_back) _back();
                            }},
                       this);
    _add = header.addButton(
        addText, [this] { addProduct(); }, QStringLiteral("productManageAdd"));
    outer->addWidget(header.bar);

    _model = new ProductManageListModel(this);
    _list = new FixedRowListView(ManageRowDelegate::kRowHeight, this);
    _filter = new ManageListFilter(
        _list, l.pick(QStringLiteral("Tìm sản phẩm"), QStringLiteral("Find a product"), QStringLiteral("Rechercher un produit")),
        [this](const QString&) { showFiltered(); }, this);
    _filter->field()->setObjectName(QStringLiteral("productManageFilter"));
    outer->addWidget(makeManageFilterRow(*_filter, this));
    _list->setObjectName(QStringLiteral("productManageList"));
    _list->setModel(_model);
    _list->setItemDelegate(new ManageRowDelegate({.title = ProductManageListModel::TitleRole,
                                                  .subtitle = ProductManageListModel::SubtitleRole,
                                                  .struck = ProductManageListModel::HiddenRole,
                                                  .image = ProductManageListModel::ImageRole,
                                                  .letter = ProductManageListModel::AvatarLetterRole},
                                                 _list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setStyleSheet(QStringLiteral("QTableView { background: #262626; }"));
    // Both are watched because Qt delivers mouse events to the viewport of a scroll area, while
    // key presses go to the view itself.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    outer->addWidget(_list, 1);

    const QString lead = l.pick(QStringLiteral("Chưa có sản phẩm. Bấm "), QStringLiteral("No products yet. Tap "),
                                QStringLiteral("Aucun produit. Appuyez sur "));
    _emptyText = manageEmptyText(lead, addText);
    _loadingText = l.pick(QStringLiteral("Đang tải sản phẩm…"), QStringLiteral("Loading products…"),
                          QStringLiteral("Chargement des produits…"));
    _empty = makeManageEmptyLabel(_emptyText, QStringLiteral("productManageEmpty"), this);
    outer->addWidget(_empty, 1);

    const std::optional<Session>& session = container.read(sessionProvider).state();
    _locationId = session ? session->locationId : QString();
    _repository = container.read(productRepositoryProvider);
    // Null for any other kind of repository; such a one has no kept index and is simply watched.
    auto* local = dynamic_cast<LocalProductRepository*>(_repository.get());
    // The loading path is taken only if the list is not kept yet and the cache can read on a
    // worker. In the other cases the products are watched right away.
    if (local && !local->listCache().keeps(_locationId) && local->listCache().readsOnWorker()) {
        // A whole store is read, mapped and indexed on a worker; the screen
        // shows that it is loading, and a filter typed meanwhile applies
        // once the rows are in.
        _loading = true;
        showWhenLoaded(this, local);
    } else {
        watchProducts();
        // The keys of every product are made on a worker while the list shows.
        if (local && !local->listCache().hasAllIndex(_locationId)) showWhenIndexed(this, local);
    }
    showRowsOrEmpty();
    // While loading there are no rows, so the add button stands in for the focus; showWhenLoaded
    // hands it to the list later.
    setFocusProxy(_model->rowCount() > 0 ? static_cast<QWidget*>(_list) : _add);
}

void ProductManageScreen::watchProducts() {
    // The local list is read through its kept index, never copied here.
    if (auto* local = dynamic_cast<LocalProductRepository*>(_repository.get())) {
        // The signal carries no products, only word of a change; showFiltered then reads the cache
        // again.
        _watch = local->listCache().watchChanges().subscribe([this](const int&) { showFiltered(); });
        return;
    }
    _watch = _repository->watchAll(_locationId).subscribe([this](const std::vector<Product>& products) {
        // Kept as a full copy, because the filter has to be applied again later without a new
        // value from the repository.
        _all = products;
        showFiltered();
    });
}

// Finishes the opening of a store that was not loaded yet. The repository and the cache are held
// by shared pointers across the wait, so the plain pointer to the local repository stays valid
// even if the screen goes away.
QCoro::Task<> ProductManageScreen::showWhenLoaded(QPointer<ProductManageScreen> screen, LocalProductRepository* local) {
    const std::shared_ptr<ProductRepository> keep = screen->_repository;
    const std::shared_ptr<ProductListCache> cache = local->listCache().shared_from_this();
    co_await cache->keepOnWorker(screen->_locationId);
    if (!screen) co_return;
    // Must be cleared before watching starts: showFiltered lays no rows while it is set, so a
    // change delivered at once would be lost.
    screen->_loading = false;
    screen->watchProducts();
    if (!cache->hasAllIndex(screen->_locationId)) showWhenIndexed(screen, local);
    screen->showRowsOrEmpty();
    // The list takes the keys once it has rows, unless the filter has them.
    if (screen->_model->rowCount() > 0) {
        const bool onAdd = screen->_add->hasFocus();
        screen->setFocusProxy(screen->_list);
        if (onAdd) screen->_list->setFocus(Qt::OtherFocusReason);
    }
}

// The subscription's callback uses this object, so it must end before the members go.
ProductManageScreen::~ProductManageScreen() { _watch.cancel(); }

// Lays the rows for the current filter and data. While loading it only refreshes the message,
// since there is nothing to filter yet.
void ProductManageScreen::showFiltered() {
    if (_loading) {
        showRowsOrEmpty();
        return;
    }
    // The test is made on the search key and not on the raw text, so a text whose key comes out
    // empty counts as no filter.
    const QString key = vnSearchKey(_filter->text());
    auto* local = dynamic_cast<LocalProductRepository*>(_repository.get());
    if (key.isEmpty()) {
        if (!local) {
            _model->setProducts(_all);
        } else if (local->listCache().hasAllIndex(_locationId)) {
            showWholeIndex(*local);
        } else {
            // Until the keys are made on the worker, the list is a copy.
            _model->setProducts(local->allProducts(_locationId));
            // Zero says that the rows do not come from a marked build of the whole index, so
            // showWholeIndex will not try to patch them.
            _shownBuild = 0;
        }
    } else {
        // The filtered rows are a view over the kept index; the current row
        // is found again by id after the view is laid anew.
        const Product* current = _model->productAt(_list->currentIndex().row());
        // The id is copied out before the index is let go, since the pointer leads into the rows
        // the model shows now.
        const QString currentId = current ? current->productId : QString();
        // The view lets the index it shows go first, so a write since is
        // patched into the kept index itself rather than into a copy.
        _model->letIndexGo();
        ProductSearchIndex index = local ? local->allIndex(_locationId) : ProductSearchIndex(_all);
        std::vector<std::size_t> positions = index.matching(key);
        // Positions point into the whole index, while rows count only the matches. With matches at
        // 4, 9 and 12 and the current product at 9, the row found is 1. It stays -1 when the
        // product no longer matches or none was current.
        int again = -1;
        for (std::size_t i = 0; i < positions.size() && !currentId.isEmpty(); ++i) {
            if (index.products()[positions[i]].productId == currentId) {
                again = static_cast<int>(i);
                break;
            }
        }
        // The index is moved away here, so the search above has to come first.
        _model->setFiltered(std::move(index), std::move(positions));
        _shownBuild = 0;
        if (again >= 0) _list->setCurrentIndex(_model->index(again));
    }
    showRowsOrEmpty();
}

// Shows all products from the kept index. If the model already shows a marked build and the cache
// can list what was rewritten since, only those rows are patched; otherwise the model is set anew
// and the current row is looked up again by id.
void ProductManageScreen::showWholeIndex(LocalProductRepository& local) {
    ProductListCache& cache = local.listCache();
    // Asked before the index is let go, while the model still tells what it is showing.
    const bool patchable = _model->showsWholeIndex() && _shownBuild != 0;
    const Product* current = _model->productAt(_list->currentIndex().row());
    const QString currentId = current ? current->productId : QString();
    _model->letIndexGo();
    ProductListCache::MarkedIndex marked = cache.markedAllIndex(_locationId);
    // Uses the build and rewrite marks of the last showing, so it must come before the two lines
    // that replace them. No value means the rows cannot be patched; an empty list is still a value
    // and takes the patch path.
    const std::optional<std::vector<ProductIndexRewrite>> rewrites =
        patchable ? cache.allIndexRewritesSince(_locationId, _shownBuild, _shownRewrites) : std::nullopt;
    _shownBuild = marked.build;
    _shownRewrites = marked.rewrites;
    if (rewrites) {
        _model->patchAll(std::move(marked.index), *rewrites);
        return;
    }
    // Refers into the marked index, so the search must end before that index is moved into the
    // model.
    const OrderedProducts& products = marked.index.products();
    int again = -1;
    for (std::size_t i = 0; i < products.size() && !currentId.isEmpty(); ++i) {
        if (products[i].productId == currentId) {
            again = static_cast<int>(i);
            break;
        }
    }
    _model->setAll(std::move(marked.index));
    if (again >= 0) _list->setCurrentIndex(_model->index(again));
}

// Waits for the index to be built on a worker, then shows the list from it. Holding the repository
// keeps the local pointer valid during the wait, and the location is copied because the screen may
// be gone.
QCoro::Task<> ProductManageScreen::showWhenIndexed(QPointer<ProductManageScreen> screen, LocalProductRepository* local) {
    const std::shared_ptr<ProductRepository> keep = screen->_repository;
    const QString locationId = screen->_locationId;
    // A write during a build leaves it unused: the next build starts then.
    for (int round = 0; round < 3; ++round) {
        auto building = local->allIndexOnWorker(locationId);
        co_await building;
        if (!screen) co_return;
        if (local->listCache().hasAllIndex(locationId)) break;
    }
    // With a filter typed the rows already come from an index, so there is nothing to swap.
    if (vnSearchKey(screen->_filter->text()).isEmpty()) {
        screen->showFiltered();
    }
}

void ProductManageScreen::showRowsOrEmpty() {
    // The same label serves for loading and for an empty list; it is seen only while the model has
    // no rows.
    _empty->setText(_loading ? _loadingText : _emptyText);
    showManageRowsOrEmpty(_list, _empty, _model->rowCount() == 0);
}

void ProductManageScreen::addProduct() { editProductRow(this, &_container, std::nullopt); }

void ProductManageScreen::editRow(int row) {
    // A row outside the list, such as -1 when nothing is current, is ignored.
    if (row < 0 || row >= _model->rowCount()) return;
    editProductRow(this, &_container, _model->product(row));
}

void ProductManageScreen::askDeleteRow(int row) {
    if (row < 0 || row >= _model->rowCount()) return;
    deleteProductRow(this, &_container, _model->product(row));
}

void ProductManageScreen::keyPressEvent(QKeyEvent* event) {
    // Keys that neither the filter nor the way back takes go on to the base class.
    if (!takeManageScreenKey(event, _filter, _back)) QWidget::keyPressEvent(event);
}

bool ProductManageScreen::eventFilter(QObject* watched, QEvent* event) {
    // The filter gets the first look at keys pressed on the list. One it takes stops here, so the
    // list neither moves nor opens a row for it.
    if (watched == _list && event->type() == QEvent::KeyPress && _filter->takeKey(static_cast<QKeyEvent*>(event)))
        return true;
    // What remains may ask to edit or delete a row; events not handled there go to the base class.
    const bool handled = handleManageListEvent(
        _list, watched, event, [this](int row) { editRow(row); }, [this](int row) { askDeleteRow(row); });
    return handled || QWidget::eventFilter(watched, event);
}

}  // namespace vyk
