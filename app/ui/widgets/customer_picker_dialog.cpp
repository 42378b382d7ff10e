#include "ui/widgets/customer_picker_dialog.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/session_providers.h"
#include "data/repositories/local_customer_repository.h"
#include "data/sync/master_data_sync.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

// Column widths 2 : 3 : 2 : 2 : 3 of the content width.
constexpr int kPickerColumnWeights[] = {2, 3, 2, 2, 3};
constexpr int kPickerRowHeight = 40;

QList<QRect> pickerColumns(const QRect& box) {
    QList<QRect> columns;
    int x = box.left();
    for (const int weight : kPickerColumnWeights) {
        const int width = box.width() * weight / 12;
        columns << QRect(x, box.top(), width, box.height());
        x += width;
    }
    return columns;
}

// The rows of the picker state, reset whenever it filters again.
class CustomerPickerModel : public QAbstractListModel {
public:
    CustomerPickerModel(CustomerPickerState& state, QObject* parent) : QAbstractListModel(parent), _state(state) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(_state.rows().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
        return _state.customerAt(std::size_t(index.row())).customerName;
    }
    void reload() {
        beginResetModel();
        endResetModel();
    }
    CustomerPickerState& state() const { return _state; }

private:
    CustomerPickerState& _state;
};

// Paints one customer across the five columns, a divider under each row.
class CustomerPickerDelegate : public QStyledItemDelegate {
public:
    CustomerPickerDelegate(const CustomerPickerModel& model, QObject* parent)
        : QStyledItemDelegate(parent), _model(model) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kPickerRowHeight);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const CustomerPickerState& state = _model.state();
        if (index.row() >= int(state.rows().size())) return;
        const Customer& c = state.customerAt(std::size_t(index.row()));
        painter->save();
        if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, QColor::fromRgba(0xFF3A3A3A));
        painter->setPen(QColor::fromRgba(0xFF363636));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->setFont(kitFont(14));
        painter->setPen(QColor::fromRgba(0xFFF0F0F0));
        const QStringList texts{c.customerCode.value_or(QString()), c.customerName, state.groupOf(c),
                                customerDisplayPhone(c).value_or(QString()), c.address.value_or(QString())};
        const auto columns = pickerColumns(option.rect.adjusted(8, 0, -8, 0));
        const QFontMetrics metrics(painter->font());
        for (int i = 0; i < columns.size(); ++i) {
            const QRect cell = columns[i].adjusted(0, 0, -6, 0);
            painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft,
                              metrics.elidedText(texts[i], Qt::ElideRight, cell.width()));
        }
        painter->restore();
    }

private:
    const CustomerPickerModel& _model;
};

// The picker's body: search field, header, list or status, and its keys.
class CustomerPickerPanel : public QWidget {
public:
    CustomerPickerPanel(V1DialogRoute& route, CustomerPickerServices services)
        : _route(&route),
          _addNew(std::move(services.addNew)),
          _state(std::move(services.sources), std::make_unique<QtCustomerPickerTimer>()) {
        setObjectName(QStringLiteral("customerPickerBody"));
        setFixedSize(720, 460);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        _search = new QLineEdit(this);
        _search->setObjectName(QStringLiteral("customerPickerSearch"));
        _search->setPlaceholderText(pickText(QStringLiteral("Tìm mã KH, tên, số điện thoại hoặc địa chỉ..."),
                                             QStringLiteral("Search by customer code, name, phone or address..."),
                                             QStringLiteral("Rechercher par code client, nom, téléphone ou adresse...")));
        _search->setStyleSheet(v1FieldStyleSheet(false));
        _search->setFont(kitFont(15));
        _search->setMinimumHeight(40);
        _search->setProperty("v1Autofocus", true);
        _search->installEventFilter(this);
        column->addWidget(_search);
        auto* header = new QWidget(this);
        header->setFixedHeight(30);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(8, 0, 8, 0);
        headerRow->setSpacing(0);
        const QStringList titles{pickText(QStringLiteral("Mã"), QStringLiteral("Code"), QStringLiteral("Code")),
                                 pickText(QStringLiteral("Tên"), QStringLiteral("Name"), QStringLiteral("Nom")),
                                 pickText(QStringLiteral("Nhóm"), QStringLiteral("Group"), QStringLiteral("Groupe")),
                                 pickText(QStringLiteral("Di động"), QStringLiteral("Mobile"), QStringLiteral("Mobile")),
                                 pickText(QStringLiteral("Địa chỉ"), QStringLiteral("Address"), QStringLiteral("Adresse"))};
        for (int i = 0; i < titles.size(); ++i) {
            auto* title = new QLabel(titles[i], header);
            title->setFont(kitFont(14, QFont::Bold));
            title->setStyleSheet(QStringLiteral("color:#F0F0F0; border-bottom:1px solid #4B4B4B"));
            headerRow->addWidget(title, kPickerColumnWeights[i]);
        }
        column->addWidget(header);
        _model = new CustomerPickerModel(_state, this);
        _list = new QListView(this);
        _list->setObjectName(QStringLiteral("customerPickerList"));
        _list->setModel(_model);
        _list->setItemDelegate(new CustomerPickerDelegate(*_model, _list));
        _list->setUniformItemSizes(true);
        _list->setFocusPolicy(Qt::NoFocus);  // the search field keeps the keys
        _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
            _state.setCurrentRow(index.row());
            pick();
        });
        column->addWidget(_list, 1);
        _status = new QLabel(this);
        _status->setObjectName(QStringLiteral("customerPickerStatus"));
        _status->setAlignment(Qt::AlignCenter);
        _status->setFont(kitFont(15));
        _status->setStyleSheet(QStringLiteral("color:#9E9E9E"));
        column->addWidget(_status, 1);
        connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) { _state.setQuery(text); });
        _state.setOnChanged([this] { refresh(); });
        // The first value is the index the state has just read.
        _watch = services.customersChanged.subscribe(
            [self = QPointer<CustomerPickerPanel>(this), first = true](const CustomerSearchIndex& index) mutable {
                if (std::exchange(first, false)) return;
                if (self) self->_state.setIndex(index);
            });
        refresh();
    }

    QList<QWidget*> actions() {
        auto* add = new V1Button(pickText(QStringLiteral("Thêm mới"), QStringLiteral("Add new"), QStringLiteral("Nouveau")),
                                 [this] { startGuarded(createCustomer()); });
        add->setObjectName(QStringLiteral("customerPickerAdd"));
        add->setEnabled(bool(_addNew));
        auto* walkIn = new V1Button(
            pickText(QStringLiteral("Khách lẻ"), QStringLiteral("Walk-in customer"), QStringLiteral("Client de passage")),
            [this] { closeWith(CustomerPickerState::walkIn()); });
        walkIn->setObjectName(QStringLiteral("customerPickerWalkIn"));
        auto* close = new V1Button(pickText(QStringLiteral("Đóng"), QStringLiteral("Close"), QStringLiteral("Fermer")),
                                   [this] {
                                       if (_route) _route->dismiss();
                                   });
        close->setObjectName(QStringLiteral("customerPickerClose"));
        return {add, walkIn, close};
    }

    CustomerPickerState& state() { return _state; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _search && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                _state.moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                pick();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void refresh() {
        _model->reload();
        const bool rows = !_state.rows().empty();
        _list->setVisible(rows);
        _status->setVisible(!rows);
        _status->setText(_state.statusText());
        if (rows) {
            const QModelIndex current = _model->index(_state.currentRow());
            _list->setCurrentIndex(current);
            _list->scrollTo(current);
        }
    }

    void pick() {
        if (const auto choice = _state.pickCurrent()) closeWith(*choice);
    }

    void closeWith(const CurrentSale::CustomerChoice& choice) {
        if (_route && !_route->isClosed()) _route->close(choice);
    }

    QCoro::Task<> createCustomer() {
        if (!_addNew) co_return;
        QPointer<CustomerPickerPanel> self(this);
        const std::optional<Customer> created = co_await _addNew(this, _state.newCustomerName());
        if (!self || !created) co_return;
        closeWith(CustomerPickerState::choiceOf(*created, false));
    }

    QPointer<V1DialogRoute> _route;
    CustomerEditorOpener _addNew;
    CustomerPickerState _state;
    QLineEdit* _search = nullptr;
    CustomerPickerModel* _model = nullptr;
    QListView* _list = nullptr;
    QLabel* _status = nullptr;
    Subscription _watch;
};

}  // namespace

CustomerPickerServices CustomerPickerServices::fromContainer(ProviderContainer& container, CustomerEditorOpener addNew) {
    CustomerPickerServices services;
    services.addNew = std::move(addNew);
    std::shared_ptr<CustomerRepository> repository = container.read(customerRepositoryProvider);
    if (repository) {
        if (auto local = std::dynamic_pointer_cast<LocalCustomerRepository>(repository)) {
            services.sources.activeIndex = [local] { return local->activeIndex(); };
            services.customersChanged = local->watchActiveIndex();
        } else {
            services.sources.activeIndex = [repository] { return CustomerSearchIndex(repository->activeCustomers()); };
            services.customersChanged = repository->watchActive().map(
                [](const std::vector<Customer>& customers) { return CustomerSearchIndex(customers); });
        }
        const auto& session = container.read(sessionProvider).state();
        for (const CustomerCategory& category : repository->categories(session ? session->locationId : QString()))
            services.sources.categoryNames.insert(category.categoryId, category.categoryName);
    }
    if (std::shared_ptr<MasterDataSync> sync = container.read(masterDataSyncProvider)) {
        services.sources.lookup = [sync](QString query) { return sync->lookupCustomers(std::move(query)); };
    }
    return services;
}

QCoro::Task<std::optional<CurrentSale::CustomerChoice>> showCustomerPicker(QWidget* context,
                                                                           CustomerPickerServices services) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        auto* body = new CustomerPickerPanel(route, services);
        V1Dialog* dialog = makeV1AlertDialog(
            route, V1AlertOptions{.title = pickText(QStringLiteral("Tra cứu khách hàng"), QStringLiteral("Find customers"),
                                                    QStringLiteral("Rechercher un client")),
                                  .content = body,
                                  .actions = body->actions()});
        dialog->setObjectName(QStringLiteral("customerPickerDialog"));
        return dialog;
    };
    co_return co_await showV1Dialog<CurrentSale::CustomerChoice>(context, build);
}

std::function<QCoro::Task<std::optional<CurrentSale::CustomerChoice>>(QWidget* context)> customerPickerOf(
    ProviderContainer& container, CustomerEditorOpener addNew) {
    ProviderContainer* c = &container;
    return [c, addNew = std::move(addNew)](QWidget* context) -> QCoro::Task<std::optional<CurrentSale::CustomerChoice>> {
        // Read when opened, so the picker sees the session and repository of the moment.
        co_return co_await showCustomerPicker(context, CustomerPickerServices::fromContainer(*c, addNew));
    };
}

}  // namespace vyk
