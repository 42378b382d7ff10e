/*
 * Builds the normal sale screen, or its order mode, and keeps it in step with a NormalSaleState
 * that holds the logic. Clicks, typing and keys call the state; its changed signal brings
 * applyView(), which copies the whole view into the widgets. The state in turn reaches the screen
 * through the host methods at the end, for focus, messages, dialogs and navigation. The build
 * order matters: state, cart lines, widgets, signal connection, first applyView(). Two things are
 * redone as the screen lives: the tab chain, as buttons and the unit picker change, and the header
 * rows, as the width changes class.
 */
#include "ui/screens/pos/normal_sale_screen.h"

#include <QFontMetrics>
#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "application/cart/cart_lines_model.h"
#include "application/catalog_extras/product_units.h"
#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/session_providers.h"
#include "application/sale/product_entry_tables.h"
#include "application/sale/product_search_index_provider.h"
#include "application/sale/sale_completion.h"
#include "application/shift/shift_texts.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "ui/screens/pos/gear_menu_popup.h"
#include "ui/screens/pos/held_sale_chips.h"
#include "ui/screens/pos/normal_sale_header_row.h"
#include "ui/screens/pos/normal_sale_totals.h"
#include "ui/screens/pos/quick_access_dialog.h"
#include "ui/screens/pos/sale_screen_binder.h"
#include "ui/screens/pos/sale_screen_frame.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_table.h"
#include "ui/widgets/cart/invoice_note_dialog.h"
#include "ui/widgets/cart/pos_quick_actions.h"
#include "ui/widgets/counter_lock_marks.h"
#include "ui/widgets/counter_operator_bar.h"
#include "ui/widgets/counter_seller_line.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/kit_check_box.h"
#include "ui/widgets/invoice_rules/customer_fields_text.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/product_search_field.h"
#include "ui/widgets/sale_text_scale.h"
#include "ui/widgets/salesperson_dropdown.h"
#include "ui/widgets/select_all_on_focus.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/store_code_label.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_decimal_input_formatter.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/work_focus_keeper.h"
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

namespace {

constexpr int kRightColumnWidth = 220;
constexpr int kNormalFooterSpacing = 6;
// The invoice number's label needs this much of the footer's number area.
constexpr int kInvoiceNumberLabelMinArea = 200;

// The info box of the picked product's code and name: a long name is drawn
// smaller, then cut with an ellipsis (its tooltip keeps the whole), so it
// never runs under the box's border.
class ProductNameInfoBox : public QLabel {
public:
    explicit ProductNameInfoBox(QWidget* parent) : QLabel(parent) {
        // Its width comes from its share of the row, never from the text
        // it was last cut to.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // Keeps the uncut text, so a later resize fits from the whole name again and a widened box
    // gets its letters back.
    void setWholeText(const QString& text) {
        _whole = text;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        // The 6 px padding each side, the border and the indent of a framed
        // label (half an "x" each side) leave this much for the text.
        QFont font = kitFont(13);
        // A lambda, because the answer depends on the font chosen so far: a 200 px box with a 7 px
        // "x" leaves 200 - 14 - 7 - 1 = 178.
        const auto room = [&] { return width() - 14 - QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) - 1; };
        if (QFontMetrics(font).horizontalAdvance(_whole) > room()) font = kitFont(12);
        setFont(font);
        // The room turns negative in a very narrow box; zero is then the least width passed on.
        setText(QFontMetrics(font).elidedText(_whole, Qt::ElideRight, qMax(0, room())));
    }

    QString _whole;
};

V1Button* nsButton(const QString& label, V1Button::Handler press, int minWidth = 60, QWidget* parent = nullptr) {
    V1ButtonStyle style;
    style.height = 34;
    style.minWidth = minWidth;
    style.fontSize = 13;
    return new V1Button(label, std::move(press), style, parent);
}

// A width of 0 leaves the label at its natural width.
QLabel* nsLabel(const QString& text, int width = 0) {
    auto* label = new QLabel(text);
    label->setFont(kitFont(13));
    label->setStyleSheet(QStringLiteral("color: #CFCFCF;"));
    if (width > 0) label->setFixedWidth(width);
    return label;
}

}  // namespace

NormalSaleScreen::NormalSaleScreen(ProviderContainer& container, bool orderMode, Navigation navigation,
                                   QWidget* parent)
    : NormalSaleScreen(container, orderMode, std::move(navigation),
                       [&container, orderMode](NormalSaleHost& host) {
                           return NormalSaleState::fromContainer(container, host, orderMode);
                       },
                       parent) {}

// The factory receives the screen as host before any widget exists. It may keep the reference, but
// must not call host methods such as focusSearch() yet, since the fields they use are made in
// build().
NormalSaleScreen::NormalSaleScreen(ProviderContainer& container, bool orderMode, Navigation navigation,
                                   std::function<std::unique_ptr<NormalSaleState>(NormalSaleHost&)> makeState,
                                   QWidget* parent)
    : QWidget(parent), _container(container), _orderMode(orderMode), _navigation(std::move(navigation)) {
    setObjectName(orderMode ? QStringLiteral("normal-sale-order") : QStringLiteral("normal-sale"));
    // A plain widget subclass paints a style sheet background only with this attribute. The
    // selectors below name both object names set above.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#normal-sale, #normal-sale-order { background: black; }"));
    // Must come before build(), whose lambdas take the state's address.
    _state = makeState(*this);
    _lines = std::make_unique<CartLinesModel>(_state->cart());
    build();
    // Looked up after build(), when both the operator bar and the search field exist.
    if (auto* bar = findChild<CounterOperatorBar*>()) bar->setFocusAfterSwitch(_search->lineEdit());
    connect(_state.get(), &NormalSaleState::changed, this, &NormalSaleScreen::applyView);
    // The signal reports later changes, so the first fill is done by hand.
    applyView();
    scheduleMidnight();
}

NormalSaleScreen::~NormalSaleScreen() {
    // The state goes first: nothing it says may reach widgets being torn down.
    disconnect(_state.get(), nullptr, this, nullptr);
}

// ---- building ----

void NormalSaleScreen::build() {
    // Made without a parent; fillWithShortcuts() below takes it together with the screen.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(4);
    column->addWidget(buildTitleBar());
    // The counter's operator bar (hidden outside counter mode).
    _operatorSlot = new QWidget(content);
    _operatorSlot->setObjectName(QStringLiteral("operator-bar-slot"));
    auto* slotLayout = bareColumn(_operatorSlot);
    slotLayout->addWidget(new CounterOperatorBar(_container, _operatorSlot));
    column->addWidget(_operatorSlot);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(6);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(buildHeader());
    CartTable::Actions actions;
    // The handlers keep this bare pointer, here and in the other build methods, so the state
    // object must not be replaced once the widgets are built.
    NormalSaleState* s = _state.get();
    actions.remove = [s](const QString& id) { s->removeLine(id); };
    actions.name = [s](const QString& id) { s->editLine(id); };
    actions.setQuantity = [s](const QString& id, const Decimal& quantity) { s->setLineQuantity(id, quantity); };
    actions.editQuantity = [s](const QString& id) { s->editLineQuantity(id); };
    actions.editDiscount = [s](const QString& id) { s->editLineDiscount(id); };
    actions.editNote = [s](const QString& id) { s->editLineNote(id); };
    actions.editPrice = [s](const QString& id) { s->editLinePrice(id); };
    // The table works on the lines model by reference, so the model has to live as long as the
    // table is used.
    _table = new CartTable(*_lines, actions, content);
    _table->setObjectName(QStringLiteral("cart-table"));
    // The locks beside the discount and price cells follow the person at the counter.
    auto lockMarks = [this](const auto&) {
        _table->setLockMarks(counterLockIcon(_container, QStringLiteral("counter.discount"), 14).has_value(),
                             counterLockIcon(_container, QStringLiteral("counter.edit_price"), 14).has_value());
    };
    _lockMarks = _container.listen(counterPermissionsProvider, lockMarks);
    // Sets the marks for the person already at the counter. The handler ignores its argument, so a
    // plain 0 stands in for the permissions.
    lockMarks(0);
    left->addWidget(_table, 1);
    left->addWidget(buildFooter());
    middle->addLayout(left, 1);
    middle->addWidget(buildRightColumn());
    column->addLayout(middle, 1);
    column->addWidget(buildBottomBar());

    _shortcuts = fillWithShortcuts(this, content);
    // Needs the _shortcuts just made. The keys are then bound once for the life of the screen.
    installKeys();
    // The cashier works in the search and the quantity: after each ending
    // the focus goes back there.
    new WorkFocusKeeper(
        this, [this](QWidget* w) { return isInside(w, _search) || w == _qty || isInside(w, _unitHolder); },
        [this] { focusSearch(); });

    // Tab walks in reading order: the title bar, the header, the cart and
    // its footer, the right column, the bottom bar last (its scaled row
    // through the row's view).
    FitWhenNarrow::setTabChain(tabChain());
}

QWidget* NormalSaleScreen::buildTitleBar() {
    auto* bar = new QWidget;
    auto* row = bareRow(bar, 8);
    auto* logo = new QLabel(QStringLiteral("Kelvarunda"));
    logo->setFixedSize(200, 44);
    logo->setFont(kitFont(22, QFont::Bold));
    logo->setStyleSheet(QStringLiteral("color: #F9D134;"));
    row->addWidget(logo);
    _title = new KitElidedLabel(QString(), kitFont(14), QColor(0xE0, 0xE0, 0xE0), bar, Qt::AlignRight);
    _title->setObjectName(QStringLiteral("pos-title-user"));
    row->addWidget(_title, 1);
    auto* gearArea = new QWidget(bar);
    // As wide as the right column, and the stretch before the button puts the gear at that
    // column's right end.
    gearArea->setFixedWidth(kRightColumnWidth);
    auto* gearRow = bareRow(gearArea);
    gearRow->addStretch(1);
    V1ButtonStyle style;
    style.minWidth = 44;
    style.height = 40;
    style.fontSize = 20;
    _gear = new V1Button(QStringLiteral("⚙"), [this] { openGearMenu(); }, style, gearArea);
    _gear->setObjectName(QStringLiteral("pos-title-gear"));
    _gear->setToolTip(gearMenuToolTip());
    gearRow->addWidget(_gear);
    row->addWidget(gearArea);
    return bar;
}

QWidget* NormalSaleScreen::buildHeader() {
    auto* header = new QWidget;
    auto* column = bareColumn(header, 5);
    NormalSaleState* s = _state.get();

    if (_orderMode) {
        _orderBanner = new QWidget(header);
        _orderBanner->setObjectName(QStringLiteral("order-banner"));
        // Needed for a plain widget to paint its style sheet background.
        _orderBanner->setAttribute(Qt::WA_StyledBackground);
        _orderBanner->setStyleSheet(QStringLiteral("#order-banner { background: #5D4037; border-radius: 3px; }"));
        auto* bannerRow = new QHBoxLayout(_orderBanner);
        bannerRow->setContentsMargins(8, 3, 8, 3);
        auto* text = new QLabel(pickText("CHẾ ĐỘ ĐẶT HÀNG", "ORDER MODE", "MODE COMMANDE"));
        text->setFont(kitFont(15, QFont::Bold));
        text->setStyleSheet(QStringLiteral("color: #FFE082;"));
        bannerRow->addWidget(text, 1);
        auto* back = nsButton(
            pickText("Về Bán thường (Alt+D)", "Back to Normal sale (Alt+D)", "Retour à la vente normale (Alt+D)"),
            [this] { go(QStringLiteral("/pos/normal")); }, 120);
        bannerRow->addWidget(back);
        column->addWidget(_orderBanner);
        // Stops are listed in the order Tab visits them, so the banner's button goes in ahead of
        // the customer and product rows.
        _headerStops << back;
    }

    // Customer row.
    _customerBox = nsButton(QString(), [s] { s->pickCustomer(); }, 120);
    _customerBox->setObjectName(QStringLiteral("customer-box"));
    _clearCustomer = nsButton(QStringLiteral("✕"), [s] { s->clearCustomer(); }, 34);
    _clearCustomer->setToolTip(pickText("Bỏ chọn khách", "Clear customer", "Retirer le client"));
    auto* customerField = new QWidget;
    auto* customerLine = bareRow(customerField, 4);
    customerLine->addWidget(_customerBox, 1);
    // The customer's custom-field values follow the box.
    CustomerFieldsText::Style fieldsStyle;
    fieldsStyle.valuesFont = kitFont(12);
    _customerFields = new CustomerFieldsText(_container, fieldsStyle, customerField);
    _customerFields->setObjectName(QStringLiteral("customer-fields"));
    // Clicks pass through the values to the widget underneath, as they are only for reading.
    _customerFields->setAttribute(Qt::WA_TransparentForMouseEvents);
    customerLine->addWidget(_customerFields);
    customerLine->addWidget(_clearCustomer);
    _debt = nsLabel(QString());
    _debt->setObjectName(QStringLiteral("debt-box"));
    _debt->setMinimumWidth(90);
    _debt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Replaces the style sheet that nsLabel() set, text colour included.
    _debt->setStyleSheet(QStringLiteral("color: #FF8A80; border: 1px solid #4B4B4B; padding: 0 6px;"));
    _debt->setFixedHeight(34);
    auto* debtLookup = nsButton(pickText("Xem nợ KH", "Debt Lookup", "Voir la dette"), [s] { s->debtLookup(); });
    auto* selectCustomer = nsButton(pickText("Chọn KH", "Select customer", "Choisir client"), [s] { s->pickCustomer(); });
    auto* addCustomer = nsButton(pickText("Thêm KH", "Add customer", "Ajouter client"), [s] { s->addCustomer(); });
    // The second group is empty, as this row has nothing movable: in the narrowest class just the
    // button group goes below. The customer field is last in its group and so takes the stretch.
    _customerRow = new NormalSaleHeaderRow({nsLabel(pickText("Khách hàng", "Customer", "Client"), 78), customerField}, {},
                                           {debtLookup, _debt, selectCustomer, addCustomer}, header);
    _headerStops << _customerBox << _clearCustomer << debtLookup << selectCustomer << addCustomer;
    column->addWidget(_customerRow);

    // Product row.
    ProductSearchFieldOptions options;
    // A snapshot for the start; the subscription below brings later catalogues.
    options.products = _container.read(productSearchIndexProvider);
    options.onChosen = [s](const Product& product) { s->productChosen(product); };
    options.onChosenWithUnit = [s](const Product& product, const ProductUnitProduct& unit) {
        s->productChosen(product, unit);
    };
    options.onSubmitText = [s](QString text) { return s->submitSearchText(text); };
    ProviderContainer* c = &_container;
    // The suggestions look unit barcodes up on this terminal only.
    options.unitLookup = [c](QString text) { return lookupUnitBarcode(*c, text, false); };
    options.formatPrice = [](const Decimal& price) { return fmtMoney(price); };
    _qty = new QLineEdit;
    _qty->setObjectName(QStringLiteral("quantity-field"));
    new SelectAllOnFocus(_qty);
    _qty->setAlignment(Qt::AlignCenter);
    _qty->setFixedSize(70, 36);
    _qty->setFont(kitFont(14));
    _qty->setValidator(new V1DecimalInputFormatter(2, true, _qty));
    _qty->setStyleSheet(QStringLiteral(
        "QLineEdit { background: black; color: white; border: 1px solid #4B4B4B; border-radius: 3px; }"
        "QLineEdit:focus { border: 2px solid #F9D134; } QLineEdit:disabled { color: #666; }"));
    // The quantity field must exist before the search field is built from these options.
    options.nextFocus = _qty;
    _search = new ProductSearchField(options);
    // A new catalogue (a pull, a stale product) reaches the suggestions.
    QPointer<ProductSearchField> search(_search);
    // The guarded pointer lets a notice that comes after the field is gone pass without effect.
    _catalogueWatch = std::make_shared<Subscription>(_container.listen(productSearchIndexProvider, [search](const ProductSearchIndex& index) {
        if (search) search->setProducts(index);
    }));
    // textEdited fires for the user's typing and not for setText(), so the text applyView() writes
    // does not come back here as input. A typed "1,5" reaches the state as "1.5".
    connect(_qty, &QLineEdit::textEdited, this, [s](const QString& text) {
        QString typed = text;
        typed.replace(QLatin1Char(','), QLatin1Char('.'));
        s->setQuantityText(typed);
    });
    // Enter in the quantity adds the picked product, the same call as the Add button.
    connect(_qty, &QLineEdit::returnPressed, this, [s] { s->addPicked(); });
    // A fixed place for the unit picker, which is replaced as products change. The header row and
    // the focus keeper hold on to this holder rather than to the picker, so neither is left with a
    // deleted widget.
    _unitHolder = new QWidget;
    bareRow(_unitHolder);
    _unitHolder->setFixedWidth(110);
    // Made without an action; applyView() gives or takes it depending on whether adding is
    // possible.
    _add = nsButton(pickText("Thêm", "Add", "Ajouter"), {}, 70);
    _add->setObjectName(QStringLiteral("add-button"));
    _auto = new KitCheckBox(pickText("Tự động", "Auto", "Auto"));
    _auto->setObjectName(QStringLiteral("auto-check"));
    _auto->setStyleSheet(QStringLiteral("QCheckBox { color: white; } QCheckBox:focus { color: #F9D134; }"));
    // clicked comes from the user alone. With toggled, the setChecked() call in applyView() would
    // be reported to the state as a choice.
    connect(_auto, &QCheckBox::clicked, this, [s](bool on) { s->toggleAuto(on); });
    auto* product =
        nsButton(pickText("Chọn SP", "Select product", "Choisir produit"), [this] { go(QStringLiteral("/pos")); });
    auto* service =
        nsButton(pickText("Chọn dịch vụ", "Select service", "Choisir service"), [this] { go(QStringLiteral("/pos")); });
    // In the narrowest class the quantity and unit leave the search's line and lead the buttons
    // below.
    _productRow = new NormalSaleHeaderRow({nsLabel(pickText("Sản phẩm", "Product", "Produit"), 78), _search},
                                          {_qty, _unitHolder}, {_add, _auto, product, service}, header);
    column->addWidget(_productRow);
    // The unit picker is made again with each product: it takes its place
    // after the quantity in the chain.
    // The field stands by itself, not its line: it hands the keys on to the
    // line, so it must not be left behind elsewhere in the chain.
    _headerStops << _search << _qty << _add << _auto << product << service;

    // Product info row.
    _info = new QWidget(header);
    _info->setObjectName(QStringLiteral("pos-product-info-row"));
    auto* infoRow = bareRow(_info, 4);
    // Shares of the spare width, 11 in all: the name gets 4. The boxes follow the order of the
    // view's productInfo, which applyView() pairs with them by index.
    const int stretch[] = {4, 1, 1, 2, 1, 2};
    for (int i = 0; i < 6; ++i) {
        auto* box = i == 0 ? new ProductNameInfoBox(_info) : new QLabel(_info);
        box->setFixedHeight(30);
        box->setFont(kitFont(13));
        box->setMinimumWidth(40);
        infoRow->addWidget(box, stretch[i]);
        _infoBoxes << box;
    }
    column->addWidget(_info);
    return header;
}

QWidget* NormalSaleScreen::buildRightColumn() {
    auto* right = new QWidget;
    right->setFixedWidth(kRightColumnWidth);
    auto* column = bareColumn(right, 5);
    NormalSaleState* s = _state.get();
    auto* top = new QHBoxLayout;
    top->setSpacing(5);
    auto* note = nsButton(pickText("Ghi chú", "Note", "Note"), [s] { s->editNote(); });
    auto* surcharge = nsButton(pickText("Phụ thu", "Surcharge", "Surtaxe"), [s] { s->editInvoiceSurcharge(); });
    top->addWidget(note);
    top->addWidget(surcharge);
    // Kept apart from the header's stops because Tab reaches these after the cart and its footer.
    _noteStops = {note, surcharge};
    column->addLayout(top);
    _seller = new SalespersonDropdown({}, [s](const StaffUser& member, bool byHand) { s->setSalesperson(member, byHand); },
                                      right);
    _seller->followStaff(_container);
    column->addWidget(_seller);
    _totals = new NormalSaleTotals([s](NormalSaleButton which) { s->press(which); },
                                   [s](const QString& id) { s->resumeHeld(id); },
                                   [s](const QString& id) { s->deleteHeld(id); }, right, &_container);
    _totals->setSellerLine(new CounterSellerLine(_container));
    column->addWidget(_totals, 1);
    return right;
}

QWidget* NormalSaleScreen::buildFooter() {
    _footer = new QWidget;
    _footer->setObjectName(QStringLiteral("invoice-footer"));
    auto* row = bareRow(_footer, kNormalFooterSpacing);
    _invoiceNumberLabel = nsLabel(pickText("Số hóa đơn", "Invoice number", "N° de facture"));
    row->addWidget(_invoiceNumberLabel);
    _invoiceNumber = nsLabel(QString());
    _invoiceNumber->setObjectName(QStringLiteral("invoice-number"));
    _invoiceNumber->setStyleSheet(QStringLiteral("color: #66BB6A; font-weight: 600;"));
    // The number takes the stretch, so its area grows and shrinks while the discount part stays at
    // its natural width.
    row->addWidget(_invoiceNumber, 1);
    // The discount keeps its natural width; the number area is what is left.
    _footerDiscount = new QWidget(_footer);
    _footerDiscount->setObjectName(QStringLiteral("invoice-discount-part"));
    auto* discount = bareRow(_footerDiscount, kNormalFooterSpacing);
    discount->addWidget(
        new CounterLockMark(_container, QStringLiteral("counter.discount"), QColor(0xE0, 0xE0, 0xE0), _footerDiscount));
    discount->addWidget(nsLabel(pickText("Chiết khấu hóa đơn", "Invoice discount", "Remise facture")));
    NormalSaleState* s = _state.get();
    _invoiceDiscount = nsButton(QString(), [s] { s->editInvoiceDiscount(); }, 110);
    _invoiceDiscount->setObjectName(QStringLiteral("pos-invoice-discount"));
    discount->addWidget(_invoiceDiscount);
    _footerDiscount->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(_footerDiscount);
    // Both widgets are watched: the footer changes with the window, the discount part with its own
    // text, and either one changes the room for the number.
    _footer->installEventFilter(this);
    _footerDiscount->installEventFilter(this);
    return _footer;
}

void NormalSaleScreen::arrangeInvoiceNumber() {
    // The label shows only while the number area (the footer left of the
    // discount) is at least 200 wide.
    const int area = _footer->contentsRect().width() - _footerDiscount->sizeHint().width() - kNormalFooterSpacing;
    _invoiceNumberLabel->setVisible(area >= kInvoiceNumberLabelMinArea);
}

bool NormalSaleScreen::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the resize and then passes the event on, so the watched widgets still handle it
    // themselves.
    if ((watched == _footer || watched == _footerDiscount) && event->type() == QEvent::Resize) arrangeInvoiceNumber();
    return QWidget::eventFilter(watched, event);
}

QWidget* NormalSaleScreen::buildBottomBar() {
    auto* bar = new QWidget;
    auto* row = bareRow(bar, 6);
    NormalSaleState* s = _state.get();
    auto* leftPart = new QWidget;
    auto* left = bareRow(leftPart, 6);
    auto* quickActions = new PosQuickActions([s] { s->lock(); }, [s] { s->minimize(); });
    left->addWidget(quickActions);
    // The store code gives way first: the bar is scaled down only when its
    // buttons alone do not fit, and the code takes what width is left.
    _storeCode = new StoreCodeLabel(QFont::Normal, QColor(0xBD, 0xBD, 0xBD));
    left->addWidget(new ShrinkFirst(_storeCode, leftPart), 1);
    auto* lookup = nsButton(pickText("Tra cứu", "Lookup", "Recherche"), [s] { s->lookupInvoice(); });
    auto* reorder = nsButton(pickText("Đặt lại", "Reorder", "Recommencer"), [s] { s->reorder(); });
    auto* order = nsButton(pickText("Đặt hàng", "Order", "Commande"), [s] { s->placeOrder(); });
    _return = nsButton(pickText("Trả hàng", "Return", "Retour"), [s] { s->returnGoods(); });
    // A lock on the buttons whose action the person at the counter may not run.
    auto badge = [this](const char* key, QWidget* button) {
        return new CounterLockBadge(_container, QString::fromLatin1(key), button);
    };
    // The wrapper is kept because applyView() shows and hides it as a whole; hiding the button
    // alone would leave its lock mark behind.
    _returnSlot = badge("counter.return", _return);
    left->addWidget(badge("counter.view_others", lookup));
    left->addWidget(badge("counter.void_draft", reorder));
    left->addWidget(order);
    left->addWidget(_returnSlot);
    row->addWidget(new FitWhenNarrow(leftPart), 1);
    auto* rightPart = new QWidget;
    // The same width as the right column, so the two line up.
    rightPart->setFixedWidth(kRightColumnWidth);
    auto* right = bareRow(rightPart, 5);
    _endSession = nsButton(ShiftTexts::endSession(), [s] { s->finishSession(); });
    _endSession->setObjectName(QStringLiteral("end-session"));
    // Half the column beside its lock mark: a longer word ("Clôturer la
    // session") is drawn smaller rather than cut.
    V1ButtonStyle endStyle = _endSession->style();
    endStyle.minFontSize = 10;
    _endSession->setButtonStyle(endStyle);
    _quick = nsButton(pickText("Tiện ích", "Quick access", "Accès rapide"), [this] { openQuickAccess(); });
    _quick->setObjectName(QStringLiteral("pos-bottom-quick"));
    _endSessionSlot = badge("counter.close_session", _endSession);
    right->addWidget(_endSessionSlot, 1);
    right->addWidget(_quick, 1);
    row->addWidget(rightPart);
    // In tab order; tabChain() adds these last.
    _bottomButtons = {quickActions, lookup, reorder, order, _return, _endSession, _quick};
    return bar;
}

// Binds the screen's keys to the same state calls its buttons make, where there is such a button.
// Return and Enter are separate key codes in Qt, the main keyboard's and the keypad's, so paying
// is bound to both.
void NormalSaleScreen::installKeys() {
    NormalSaleState* s = _state.get();
    PosKeyBindings bindings{
        {posKey(Qt::Key_Return), [s] { s->payWith(); }},
        {posKey(Qt::Key_Enter), [s] { s->payWith(); }},
        {posKey(Qt::Key_F3), [s] { s->payWith(PaymentMethod::loan); }},
        {posKey(Qt::Key_F6), [s] { s->holdKey(); }},
        {posKey(Qt::Key_F4), [s] { s->editNote(); }},
        {posKey(Qt::Key_F8), [s] { s->lookupInvoice(); }},
        {posKey(Qt::Key_A, true), [s] { s->addCustomer(); }},
        {posKey(Qt::Key_C, true), [s] { s->pickCustomer(); }},
        {posKey(Qt::Key_P, true), [this] { focusSearch(); }},
        {posKey(Qt::Key_R, true), [s] { s->editInvoiceDiscount(); }},
        {posKey(Qt::Key_B, true), [s] { s->toggleAuto(); }},
        {posKey(Qt::Key_H, true), [this] { go(QStringLiteral("/pos")); }},
        {posKey(Qt::Key_D, true), [s] { s->switchMode(); }},
        {posKey(Qt::Key_Escape), [s] { s->lock(); }},
        {posKey(Qt::Key_L, false, true), [s] { s->minimize(); }},
    };
    _shortcuts->setBindings(std::move(bindings));
}

// Builds the order Tab follows from the widgets that exist now. It is laid again after each
// applyView() and when the screen is shown, because the unit picker and the totals' buttons
// change. The table and the discount button are used unchecked, so call it only once build() has
// made its parts.
QList<QWidget*> NormalSaleScreen::tabChain() const {
    QList<QWidget*> chain{_gear};
    if (auto* bar = findChild<CounterOperatorBar*>()) chain << bar->switchButton();
    for (QWidget* stop : _headerStops) {
        chain << stop;
        // During build() there is no picker yet and the place is left out; later it follows the
        // quantity, wherever that stands in the list.
        if (stop == _qty && _unit) chain << _unit;
    }
    chain << _table->view() << _invoiceDiscount << _noteStops;
    if (_seller) chain << _seller->dropdown();
    if (_totals) chain << _totals->shownButtons() << _totals->chips();
    chain << _bottomButtons;
    return chain;
}

// ---- binding the view ----

void NormalSaleScreen::applyView() {
    const NormalSaleView& v = _state->view();
    _title->setText(v.titleText);
    _customerBox->setText(v.customerLabel);
    // The kit's button paints its own text colour; a style sheet never reaches it.
    V1ButtonStyle customerLook = _customerBox->style();
    customerLook.textColor =
        v.customerHighlighted ? QColor::fromRgba(kit_colors::kFocusRing) : V1ButtonStyle{}.textColor;
    // Sets the style only when the colour changes, which spares the button a needless update on
    // each pass.
    if (customerLook.textColor != _customerBox->style().textColor) _customerBox->setButtonStyle(customerLook);
    _clearCustomer->setVisible(v.clearCustomerShown);
    _customerFields->showCustomerOf(_container.read(currentSaleProvider).state());
    _debt->setText(v.debtText);
    // setText() moves the caret and drops the selection, so equal text is left alone; otherwise
    // typing would be disturbed by its own change.
    if (_qty->text() != _state->quantityText()) _qty->setText(_state->quantityText());
    _qty->setEnabled(v.quantityEnabled);
    NormalSaleState* s = _state.get();
    // Without an action when nothing can be added, so the button never calls addPicked() then.
    _add->setOnPressed(v.addEnabled ? V1Button::Handler([s] { s->addPicked(); }) : V1Button::Handler());
    if (_auto->isChecked() != _state->autoMode()) _auto->setChecked(_state->autoMode());
    rebuildUnitPicker();
    _info->setVisible(v.productInfoShown);
    // Stops at the shorter of the two lists, so a view with fewer values leaves the remaining
    // boxes as they were.
    for (int i = 0; i < _infoBoxes.size() && i < static_cast<int>(v.productInfo.size()); ++i) {
        const ProductInfoBox& box = v.productInfo[static_cast<std::size_t>(i)];
        QLabel* label = _infoBoxes[i];
        // A box without a value shows its caption in grey instead.
        const bool empty = box.value.isEmpty();
        if (auto* name = dynamic_cast<ProductNameInfoBox*>(label))
            name->setWholeText(empty ? box.label : box.value);
        else
            label->setText(empty ? box.label : box.value);
        // Never narrower than its caption (nor, but for the long product
        // name, its value): the 6 px padding each side, the border and the
        // indent a framed label keeps (half an "x" each side) count.
        const QFontMetrics metrics(label->font());
        int needed = metrics.horizontalAdvance(box.label);
        // Box 0 holds the long product name, which may be cut, so its value does not count here.
        if (i > 0) needed = std::max(needed, metrics.horizontalAdvance(box.value));
        // A 50 px caption and a 72 px value with a 7 px "x" need 72 + 14 + 7 = 93. Nothing goes
        // below 40, the minimum set when the boxes were made.
        label->setMinimumWidth(std::max(40, needed + 14 + metrics.horizontalAdvance(QLatin1Char('x'))));
        // Just the name box can cut its value, so it alone offers the whole text in a tooltip.
        label->setToolTip(i == 0 && !empty ? box.value : QString());
        // A greyed label starts at the left, so a narrow box cuts its end, not its start.
        label->setAlignment((empty || box.align == 0 ? Qt::AlignLeft
                             : box.align == 1        ? Qt::AlignHCenter
                                                     : Qt::AlignRight) |
                            Qt::AlignVCenter);
        label->setStyleSheet(empty ? QStringLiteral("color: #6E6E6E; border: 1px solid #333; padding: 0 6px;")
                                   : QStringLiteral("color: white; border: 1px solid #4B4B4B; padding: 0 6px;"));
    }
    _table->setEmptyText(v.emptyHint);
    _totals->apply(v);
    const SaleDocument& doc = _state->cart().state();
    SalespersonChoices::Wanted wanted;
    const auto& session = _container.read(sessionProvider).state();
    // The sale's own seller comes first and the signed-in user is the fallback. Missing values
    // become empty strings, and a fallback without a name gets a general word so the list has
    // something to show.
    wanted.selectedId = doc.updUser.value_or(QString());
    wanted.selectedName = doc.invoiceFullName.value_or(QString());
    wanted.fallbackId = session ? session->userId : QString();
    wanted.fallbackName = session ? session->displayName() : QString();
    if (wanted.fallbackName.isEmpty()) wanted.fallbackName = pickText("NV", "Staff", "Staff");
    _seller->setWanted(wanted);
    _invoiceNumber->setText(v.invoiceNumber);
    _invoiceDiscount->setText(v.invoiceDiscount);
    _storeCode->setText(v.storeCodeText);
    _returnSlot->setVisible(v.returnShown);
    _endSessionSlot->setVisible(v.endSessionShown);
    // The totals' action rows change with the sale: their buttons take
    // their places in the chain again.
    FitWhenNarrow::setTabChain(tabChain());
}

// Keeps the unit picker in step with the product. The view's key tells whether the present picker
// still suits: if so, just its index is adjusted; if not, a new one is built in the holder.
// Rebuilding on each change would close the list and lose the focus while the cashier works.
void NormalSaleScreen::rebuildUnitPicker() {
    const NormalSaleView& v = _state->view();
    if (_unit && v.unitPickerKey == _unitKey) {
        // The box shows the state's unit, or its hint when none is chosen:
        // Add uses exactly what is shown.
        if (_unit->currentIndex() != v.unitIndex) {
            // Without the blocker, setting the index could report a choice and call chooseUnit()
            // for something the state already knows.
            const QSignalBlocker block(_unit);
            _unit->setCurrentIndex(v.unitIndex);
        }
        return;
    }
    _unitKey = v.unitPickerKey;
    // Asked before the delete, so that the new picker can take the keys over in the last line.
    const bool hadFocus = _unit && _unit->hasFocus();
    // Deleted at once rather than later, so the old picker has left the holder's layout before the
    // new one is added. On the first run the pointer is null, which delete allows.
    delete _unit;
    QList<V1MenuItem> items;
    // Each item's value is its index in unitLabels, and chooseUnit() gets that number back.
    for (int i = 0; i < v.unitLabels.size(); ++i) items << V1MenuItem{i, v.unitLabels[i]};
    NormalSaleState* s = _state.get();
    V1Dropdown::ChangeHandler change;
    if (!items.isEmpty()) change = [s](const QVariant& value) { s->chooseUnit(value.toInt()); };
    // A negative index stands for no unit chosen: it becomes an empty value, and the hint set
    // below takes the place of a label.
    _unit = new V1Dropdown(v.unitIndex >= 0 ? QVariant(v.unitIndex) : QVariant(), items, change, 36, _unitHolder);
    _unit->setObjectName(v.unitPickerKey);
    _unit->setPlaceholderText(v.unitHint);
    _unit->setEnabled(!items.isEmpty());
    _unitHolder->layout()->addWidget(_unit);
    // Puts the new picker between the quantity and Add, since a fresh widget is not yet in that
    // place in the tab order.
    setTabOrder(_qty, _unit);
    setTabOrder(_unit, _add);
    if (hadFocus) _unit->setFocus();
}

// Picks the header's width class and rearranges both rows together. The width is that of the
// header holding the rows, since the right column takes its share of the screen; the screen's own
// width serves when the row has no parent.
void NormalSaleScreen::arrangeHeader() {
    const int width = _productRow->parentWidget() ? _productRow->parentWidget()->width() : this->width();
    const int widthClass = normalSaleWidthClass(width, saleTextScaler(this));
    // Most resizes stay within one class. Stopping here avoids taking both rows apart and
    // rebuilding them for each step of a drag.
    if (widthClass == _widthClass) return;
    _widthClass = widthClass;
    _customerRow->arrange(widthClass);
    _productRow->arrange(widthClass);
}

int NormalSaleScreen::headerWidthClass() const { return _widthClass; }

void NormalSaleScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The header learns its width after the layout ran.
    QTimer::singleShot(0, this, [this] { arrangeHeader(); });
}

void NormalSaleScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown in its window at last: the chain made while the screen was
    // built alone is laid again in the window's own.
    FitWhenNarrow::setTabChain(tabChain());
    // After the first frame: the sale mode is remembered once, and the
    // cursor waits in the search field whenever the screen comes back
    // without a focus of its own.
    QTimer::singleShot(0, this, [this] {
        // The call runs a turn later, and the screen may have been hidden again by then.
        if (!isVisible()) return;
        arrangeHeader();
        if (!_startedOnce) {
            // Set before the call, so started() runs once for this screen however often it is
            // shown.
            _startedOnce = true;
            _state->started();
        }
        // Leaves the focus alone when a widget already has it for a reason.
        if (screenFocusIsIdle(this, _shortcuts)) focusSearch();
    });
}

void NormalSaleScreen::scheduleMidnight() {
    // The title's date turns at midnight.
    if (!_midnight) {
        // Made once and armed again each day. Being a single shot, it stays quiet until this
        // method starts it anew.
        _midnight = new QTimer(this);
        _midnight->setSingleShot(true);
        connect(_midnight, &QTimer::timeout, this, [this] {
            _state->refresh();
            scheduleMidnight();
        });
    }
    const QDateTime now = QDateTime::currentDateTime();
    // One second past midnight, so the date has already turned when the title is refreshed.
    const QDateTime next(now.date().addDays(1), QTime(0, 0, 1));
    // At 23:59:30 this waits 31,000 ms. The lower bound keeps the timer from firing in quick
    // succession, and the upper one, 86,400,000, fits an int. On a day made longer by a clock
    // change the cut merely refreshes early and arms again.
    _midnight->start(static_cast<int>(std::clamp<qint64>(now.msecsTo(next), 1000, 24LL * 3600 * 1000)));
}

// ---- host ----

bool NormalSaleScreen::isShown() const { return isVisible(); }

void NormalSaleScreen::showSnackBar(const QString& text) { PosSnackBar::show(this, text); }

// Focuses the line edit inside the search widget, the one that receives the typing.
void NormalSaleScreen::focusSearch() { _search->lineEdit()->setFocus(Qt::OtherFocusReason); }

void NormalSaleScreen::focusQuantity() {
    _qty->setFocus(Qt::OtherFocusReason);
    // Already focused: no focus event selects the text.
    _qty->selectAll();
}

QString NormalSaleScreen::searchText() const { return _search->lineEdit()->text(); }

void NormalSaleScreen::setSearchText(const QString& text) { _search->lineEdit()->setText(text); }

void NormalSaleScreen::go(const QString& location) { _navigation.goTo(location); }

void NormalSaleScreen::push(const QString& location) { _navigation.pushTo(location); }

// The text is taken by value, so the coroutine holds its own copy while the dialog is open.
QCoro::Task<std::optional<QString>> NormalSaleScreen::editInvoiceNote(QString current) {
    co_return co_await showInvoiceNoteDialog(this, current);
}

// Suspends until the dialog is answered. The labels are copied into the coroutine, so the caller's
// strings need not last that long.
QCoro::Task<bool> NormalSaleScreen::confirm(QString message, QString title, QString yes, QString no) {
    V1ConfirmLabels labels;
    labels.yesLabel = yes;
    labels.noLabel = no;
    co_return co_await showV1Confirm(this, message, title, labels);
}

// Tells whether keys are going into a text field. The search and the quantity are also tested by
// name, so they count whatever the general test says.
bool NormalSaleScreen::typing() const {
    QWidget* focused = QApplication::focusWidget();
    return posCaretIsInTextField() || focused == _search->lineEdit() || focused == _qty;
}

// The entries are read from the state as the menu opens, so they match the sale and session of
// that moment. The chosen value goes back to the state, with the gear button as anchor.
QCoro::Task<void> NormalSaleScreen::openGearMenu() {
    auto* state = _state.get();
    co_await openSaleGearMenu(this, _gear, state->gearEntries(), [state](QString value) { return state->runGear(value); });
}

// Like the gear menu: the groups are taken at opening, and the action picked is run by the state
// rather than by the screen.
QCoro::Task<void> NormalSaleScreen::openQuickAccess() {
    auto* state = _state.get();
    co_await openSaleQuickAccess(this, state->quickAccessGroupsNow(),
                                 [state](QuickAccessAction action) { return state->runQuickAccess(action); });
}

}  // namespace vyk
