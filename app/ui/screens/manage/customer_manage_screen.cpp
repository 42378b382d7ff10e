/*
 * Shows the active customers as a filterable list and starts adding, editing and deleting them.
 * Data flows one way: a subscription fills _shown, showFiltered() turns that index and the filter
 * text into the model's rows, and showRowsOrEmpty() chooses between the list and a notice. A local
 * repository has its own index watched, after a worker read when the whole table would have to be
 * read; another repository delivers plain customers, which are indexed here. The edit and delete
 * coroutines never touch the model.
 */
#include "ui/screens/manage/customer_manage_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/manage/customer_manage_list_model.h"
#include "application/manage/manage_writes.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/session.h"
#include "data/repositories/local_customer_repository.h"
#include "domain/repository/customer_repository.h"
#include "domain/search/customer_search.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/manage/customer_edit_dialog.h"
#include "ui/screens/manage/manage_list_filter.h"
#include "ui/screens/manage/manage_list_parts.h"
#include "ui/screens/manage/manage_row_delegate.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

// The coroutine lives on after its caller has returned, so it holds its own copy of the customer
// and a QPointer that turns null if the screen goes while the dialog is open. The container is a
// plain pointer and has to outlive the dialog.
QCoro::Task<> editCustomerRow(QPointer<CustomerManageScreen> screen, ProviderContainer* container,
                              std::optional<Customer> existing) {
    co_await showCustomerEditDialog(screen, *container, std::move(existing));
    refocusManageScreen(screen);
}

QCoro::Task<> deleteCustomerRow(QPointer<CustomerManageScreen> screen, ProviderContainer* container, Customer customer) {
    const AppLocalizations& l = appL10n();
    const QString name = customer.customerName;
    const QString question =
        l.pick(QStringLiteral("Xóa \"") + name + QStringLiteral("\" khỏi danh sách trên máy này?"),
               QStringLiteral("Remove \"") + name + QStringLiteral("\" from the list on this device?"),
               QStringLiteral("Retirer « ") + name + QStringLiteral(" » de la liste sur cet appareil ?"));
    const QString title = l.pick(QStringLiteral("Xóa khách hàng?"), QStringLiteral("Delete customer?"),
                                 QStringLiteral("Supprimer le client ?"));
    const bool yes = co_await confirmManageDelete(screen, question, title);
    refocusManageScreen(screen);
    // The screen may have been destroyed while the question was open, so it is checked again after
    // the wait; in that case, or on a no, nothing is deleted.
    if (!yes || !screen) co_return;
    // Deletes by id, not by row: the rows may have changed while the question was open.
    manage_writes::deleteCustomer(*container, customer.customerId);
}

}  // namespace

CustomerManageScreen::CustomerManageScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TabRoundPage(parent), _container(container), _back(std::move(back)) {
    setObjectName(QStringLiteral("CustomerManageScreen"));
    applyPageBackground(this);
    const AppLocalizations& l = appL10n();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const QString addText =
        l.pick(QStringLiteral("Thêm khách hàng"), QStringLiteral("Add customer"), QStringLiteral("Ajouter un client"));
    const PageHeader header =
        makePageHeader({.name = QStringLiteral("CustomerManageHeader"),
                        .backName = QStringLiteral("customerManageBack"),
                        .title = l.pick(QStringLiteral("Quản lý khách hàng"), QStringLiteral("Manage customers"),
                                        QStringLiteral("Gérer les clients")),
                        .back =
                            [this] {
                                if (_back) _back();
                            }},
                       this);
    _add = header.addButton(
        addText, [this] { addCustomer(); }, QStringLiteral("customerManageAdd"));
    outer->addWidget(header.bar);

    _model = new CustomerManageListModel(this);
    _list = new QListView(this);
    // The callback ignores the text it is given, because showFiltered() reads the field itself;
    // typing and a data change so take the same path.
    _filter = new ManageListFilter(
        _list, l.pick(QStringLiteral("Tìm khách hàng"), QStringLiteral("Find a customer"), QStringLiteral("Rechercher un client")),
        [this](const QString&) { showFiltered(); }, this);
    _filter->field()->setObjectName(QStringLiteral("customerManageFilter"));
    outer->addWidget(makeManageFilterRow(*_filter, this));
    _list->setObjectName(QStringLiteral("customerManageList"));
    _list->setModel(_model);
    // A view does not own its delegate, so the list is made its parent to have it deleted along.
    _list->setItemDelegate(new ManageRowDelegate(
        {.title = CustomerManageListModel::TitleRole,
         .subtitle = CustomerManageListModel::SubtitleRole,
         .image = CustomerManageListModel::ImageRole,
         .personFallback = true},
        _list));
    // Lets the view take one row's size for all, so the delegate must give every row the same
    // height.
    _list->setUniformItemSizes(true);
    // A list view lays out every row before it shows any: the first fill of
    // a whole store is laid out a batch at a time instead, the rows on screen
    // first. Later changes are laid out at once (see showFiltered).
    _list->setLayoutMode(QListView::Batched);
    // With 5000 customers the first fill takes three batches: 2000, 2000 and 1000.
    _list->setBatchSize(2000);
    _list->setFrameShape(QFrame::NoFrame);
    // The application's flat scroll bar, set here too so the list looks (and
    // costs) the same wherever it is shown.
    _list->setStyleSheet(QStringLiteral(
        "QListView { background: #262626; }"
        "QScrollBar:vertical { background: transparent; width: 10px; }"
        "QScrollBar::handle:vertical { background: #4B4B4B; border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"));
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // eventFilter() has to be installed on both.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    outer->addWidget(_list, 1);

    const QString lead = l.pick(QStringLiteral("Chưa có khách hàng. Bấm "), QStringLiteral("No customers yet. Tap "),
                                QStringLiteral("Aucun client. Appuyez sur "));
    // Built from the same addText as the button, so the hint names the button exactly as it is
    // labelled.
    _emptyText = manageEmptyText(lead, addText);
    _empty = makeManageEmptyLabel(_emptyText, QStringLiteral("customerManageEmpty"), this);
    outer->addWidget(_empty, 1);

    // Watching starts only after the widgets exist, because a delivery runs showFiltered(), which
    // uses the filter, list, model and empty label.
    _repository = container.read(customerRepositoryProvider);
    if (auto local = std::dynamic_pointer_cast<LocalCustomerRepository>(_repository)) {
        if (local->wouldReadWholeTable()) {
            // Reading and keying a whole store takes long: a worker does it
            // while the screen shows that it loads; what is typed meanwhile
            // filters the rows once they are in.
            _loading = true;
            // A QCoro task runs at once up to its first wait, so _loading is set before this call
            // and cleared by the task.
            watchOnceRead(this, local);
        } else {
            watchIndex(local);
        }
    } else {
        // Here each delivery brings bare customers, so the search keys are computed anew for all
        // of them.
        _watch = _repository->watchActive().subscribe([this](const std::vector<Customer>& customers) {
            _shown = CustomerSearchIndex(customers);
            showFiltered();
        });
    }
    // While the worker reads, no delivery has run showFiltered() yet, so the loading text has to
    // be put up here.
    showRowsOrEmpty();
    // The list has nothing to focus while loading, so the filter field takes the focus until
    // watchOnceRead() sets the proxy again.
    if (_loading) {
        setFocusProxy(_filter->field());
    } else {
        setFocusProxy(_model->rowCount() > 0 ? static_cast<QWidget*>(_list) : _add);
    }
}

// Static, with the screen in a QPointer, because the screen may be closed during the read; the
// shared pointer keeps the repository alive until then.
QCoro::Task<> CustomerManageScreen::watchOnceRead(QPointer<CustomerManageScreen> screen,
                                                  std::shared_ptr<LocalCustomerRepository> local) {
    co_await local->readOnWorker();
    if (!screen) co_return;
    // Cleared before watching: a delivery ends in showRowsOrEmpty(), which keeps the rows hidden
    // as long as _loading is set.
    screen->_loading = false;
    screen->watchIndex(local);
    screen->showRowsOrEmpty();
    // Focus goes to the rows as when they were shown at once, unless a
    // filter was typed meanwhile: the field keeps it for more typing.
    QWidget* rowsOrAdd = screen->_model->rowCount() > 0 ? static_cast<QWidget*>(screen->_list) : screen->_add;
    screen->setFocusProxy(rowsOrAdd);
    const QWidget* focused = QApplication::focusWidget();
    // Focus moves only if it already sits inside this screen, so a read that ends late does not
    // pull it out of another window.
    if (screen->_filter->text().isEmpty() && focused && screen->isAncestorOf(focused))
        rowsOrAdd->setFocus(Qt::OtherFocusReason);
}

void CustomerManageScreen::watchIndex(const std::shared_ptr<LocalCustomerRepository>& local) {
    // The kept index itself: a write shares every other customer's entry.
    _watch = local->watchActiveIndex().subscribe([this](const CustomerSearchIndex& index) {
        _shown = index;
        showFiltered();
    });
}

// The subscription callbacks hold a bare this, so they must be stopped before the members they use
// are destroyed.
CustomerManageScreen::~CustomerManageScreen() { _watch.cancel(); }

void CustomerManageScreen::showFiltered() {
    // A batched layout starts again from the top, and the scroll bar with it:
    // once rows are shown, changes are laid out in one pass so the view stays
    // where it is.
    if (_model->rowCount() > 0) _list->setLayoutMode(QListView::SinglePass);
    const CustomerSearchQuery query(_filter->text().trimmed());
    // Decided by the keys, not the text: input that leaves both keys empty restricts nothing, and
    // the whole index is shown.
    if (query.key().isEmpty() && query.phoneKey().isEmpty()) {
        _model->setAll(_shown);
    } else {
        const CustomerSearchIndex& index = _shown;
        // A view over the kept index; the current row is found again by id.
        const QModelIndex current = _list->currentIndex();
        // Read before setFiltered() replaces the rows, after which the old row number could mean
        // another customer.
        const QString currentId = current.isValid() ? _model->customer(current.row()).customerId : QString();
        std::vector<std::size_t> positions = index.matching(query);
        int again = -1;
        // Each entry of positions points into the index, while i is the row it will have. With
        // positions 2, 7, 9 and the current customer at 7, again becomes 1. Without a current
        // customer the loop does not run, and without a match again stays -1 and no row is made
        // current.
        for (std::size_t i = 0; i < positions.size() && !currentId.isEmpty(); ++i) {
            if (index.customer(positions[i]).customerId == currentId) {
                again = static_cast<int>(i);
                break;
            }
        }
        _model->setFiltered(index, std::move(positions));
        if (again >= 0) _list->setCurrentIndex(_model->index(again));
    }
    showRowsOrEmpty();
}

void CustomerManageScreen::showRowsOrEmpty() {
    _empty->setText(_loading ? appL10n().pick(QStringLiteral("Đang tải khách hàng…"), QStringLiteral("Loading customers…"),
                                              QStringLiteral("Chargement des clients…"))
                             : _emptyText);
    // Loading counts as empty, so the label is shown with the loading text even though the
    // customers may exist.
    showManageRowsOrEmpty(_list, _empty, _loading || _model->rowCount() == 0);
}

// The returned task is dropped; QCoro lets the coroutine run on to its end by itself.
void CustomerManageScreen::addCustomer() { editCustomerRow(this, &_container, std::nullopt); }

void CustomerManageScreen::editRow(int row) {
    // With three rows only 0 to 2 pass; a row of -1, as an invalid index has, does nothing.
    if (row < 0 || row >= _model->rowCount()) return;
    editCustomerRow(this, &_container, _model->customer(row));
}

void CustomerManageScreen::askDeleteRow(int row) {
    if (row < 0 || row >= _model->rowCount()) return;
    deleteCustomerRow(this, &_container, _model->customer(row));
}

void CustomerManageScreen::keyPressEvent(QKeyEvent* event) {
    if (!takeManageScreenKey(event, _filter, _back)) QWidget::keyPressEvent(event);
}

bool CustomerManageScreen::eventFilter(QObject* watched, QEvent* event) {
    // The filter gets the list's key presses before the list does; returning true keeps a key it
    // took from also acting on the rows.
    if (watched == _list && event->type() == QEvent::KeyPress && _filter->takeKey(static_cast<QKeyEvent*>(event)))
        return true;
    const bool handled = handleManageListEvent(
        _list, watched, event, [this](int row) { editRow(row); }, [this](int row) { askDeleteRow(row); });
    return handled || QWidget::eventFilter(watched, event);
}

}  // namespace vyk
