#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "application/sale/normal_sale_state.h"
#include "application/sale/sale_screen_menus.h"
#include "domain/observable.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QVBoxLayout;

namespace vyk {

class CartLinesModel;
class CustomerFieldsText;
class CartTable;
class HeldSaleChips;
class KitElidedLabel;
class PosShortcuts;
class ProductSearchField;
class ProviderContainer;
class SalespersonDropdown;
class V1Button;
class V1Dropdown;
class NormalSaleHeaderRow;
class NormalSaleTotals;

/// The keyboard and scanner sale screen ("/pos/normal", and "/pos/order" in
/// order mode): title bar, the operator bar's place, the customer and
/// product rows, the cart table, the right column with the totals and the
/// action rows, the invoice footer and the bottom bar. It binds a
/// NormalSaleState: widgets are built once and updated in place from its view.
class NormalSaleScreen : public QWidget, public NormalSaleHost {
    Q_OBJECT
public:
    using Navigation = SaleScreenRoutes;

    NormalSaleScreen(ProviderContainer& container, bool orderMode, Navigation navigation, QWidget* parent = nullptr);
    /// Over a state the caller made (tests).
    NormalSaleScreen(ProviderContainer& container, bool orderMode, Navigation navigation,
                     std::function<std::unique_ptr<NormalSaleState>(NormalSaleHost&)> makeState,
                     QWidget* parent = nullptr);
    ~NormalSaleScreen() override;

    NormalSaleState& state() const { return *_state; }
    /// The empty place under the title bar where the counter's operator bar goes.
    QWidget* operatorBarSlot() const { return _operatorSlot; }
    PosShortcuts* shortcuts() const { return _shortcuts; }
    ProductSearchField* searchField() const { return _search; }
    QLineEdit* quantityField() const { return _qty; }
    CartTable* cartTable() const { return _table; }
    /// The header's width class: 0 wide, 1 narrow, 2 very narrow.
    int headerWidthClass() const;
    /// The tab order, for tests: every control the Tab key walks, in order.
    QList<QWidget*> tabChain() const;

    // NormalSaleHost
    bool isShown() const override;
    void showSnackBar(const QString& text) override;
    QObject* dialogAnchor() override { return this; }
    void focusSearch() override;
    void focusQuantity() override;
    QString searchText() const override;
    void setSearchText(const QString& text) override;
    void go(const QString& location) override;
    void push(const QString& location) override;
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString current) override;
    QCoro::Task<bool> confirm(QString message, QString title, QString yes, QString no) override;
    bool typing() const override;

    /// Opens the gear menu and the quick access dialog (the buttons' actions).
    QCoro::Task<void> openGearMenu();
    QCoro::Task<void> openQuickAccess();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildTitleBar();
    QWidget* buildHeader();
    QWidget* buildRightColumn();
    QWidget* buildFooter();
    QWidget* buildBottomBar();
    void installKeys();
    void applyView();
    void rebuildUnitPicker();
    void arrangeHeader();
    void arrangeInvoiceNumber();
    void scheduleMidnight();

    ProviderContainer& _container;
    bool _orderMode;
    Navigation _navigation;
    std::unique_ptr<NormalSaleState> _state;
    std::unique_ptr<CartLinesModel> _lines;
    bool _startedOnce = false;

    PosShortcuts* _shortcuts = nullptr;
    QWidget* _operatorSlot = nullptr;
    KitElidedLabel* _title = nullptr;
    V1Button* _gear = nullptr;
    QWidget* _orderBanner = nullptr;
    NormalSaleHeaderRow* _customerRow = nullptr;
    NormalSaleHeaderRow* _productRow = nullptr;
    V1Button* _customerBox = nullptr;
    V1Button* _clearCustomer = nullptr;
    CustomerFieldsText* _customerFields = nullptr;
    QLabel* _debt = nullptr;
    ProductSearchField* _search = nullptr;
    QLineEdit* _qty = nullptr;
    QWidget* _unitHolder = nullptr;
    V1Dropdown* _unit = nullptr;
    QString _unitKey;
    V1Button* _add = nullptr;
    QCheckBox* _auto = nullptr;
    QWidget* _info = nullptr;
    QList<QLabel*> _infoBoxes;
    CartTable* _table = nullptr;
    NormalSaleTotals* _totals = nullptr;
    SalespersonDropdown* _seller = nullptr;
    QWidget* _footer = nullptr;
    QWidget* _footerDiscount = nullptr;
    QLabel* _invoiceNumberLabel = nullptr;
    QLabel* _invoiceNumber = nullptr;
    V1Button* _invoiceDiscount = nullptr;
    /// The header's controls and the right column's Note and Surcharge, each
    /// in reading order, for the Tab chain.
    QList<QWidget*> _headerStops;
    QList<QWidget*> _noteStops;
    KitElidedLabel* _storeCode = nullptr;
    V1Button* _return = nullptr;
    V1Button* _endSession = nullptr;
    /// The two buttons with their lock marks; shown and hidden as one.
    QWidget* _returnSlot = nullptr;
    QWidget* _endSessionSlot = nullptr;
    Subscription _lockMarks;
    V1Button* _quick = nullptr;
    QList<QWidget*> _bottomButtons;
    QTimer* _midnight = nullptr;
    int _widthClass = -1;
    std::shared_ptr<void> _catalogueWatch;
};

}  // namespace vyk
