/*
 * Turns taps on a cart panel into changes of the current sale and rebuilds the panel's view
 * whenever the sale reports a change. Most editing actions are coroutines with one pattern: copy
 * the document id, wait for a dialog or a stock check, then write through the sale only if
 * stillOn() finds the same document in a shown panel. The completion object supplies dialogs and
 * the save, print and pause steps; an action that needs it does nothing without one. run() is the
 * entry for the button bar and consults the last built view first.
 */
#include "application/cart/cart_panel_state.h"

#include <exception>

#include "application/pay/dialogs/salesperson_choices.h"
#include "application/sale/sale_completion.h"
#include "core/current_sale.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

QString cartPrintErrorText(const QString& error) {
    return appL10n().pick(QStringLiteral("Lỗi in: "), QStringLiteral("Print error: "),
                          QStringLiteral("Erreur d'impression : ")) +
           error;
}

// The sale and the host are kept by address and must outlive this object. The first refresh()
// builds a view at once, so view() is filled before the sale has changed.
CartPanelState::CartPanelState(CurrentSale& sale, Dependencies dependencies, CartPanelHost& host, QObject* parent)
    : QObject(parent), _sale(&sale), _deps(std::move(dependencies)), _host(host) {
    connect(&sale, &CurrentSale::changed, this, &CartPanelState::refresh);
    refresh();
}

void CartPanelState::setCompact(bool compact) {
    if (compact == _compact) return;
    _compact = compact;
    refresh();
}

void CartPanelState::refresh() {
    CartPanelInputs inputs = _deps.inputs ? _deps.inputs() : CartPanelInputs{};
    // The cart's own values are set after the callback has filled the rest, so whatever it put in
    // these fields is replaced.
    inputs.document = &_sale->state();
    inputs.editing = _sale->isEditing();
    inputs.savedInvoiceLocked = _sale->isSavedInvoiceLocked();
    inputs.customerLocked = _sale->isCustomerLocked();
    inputs.compact = _compact;
    _view = cartPanelView(inputs);
    emit changed();
}

// Hands out a copy, since the line in the cart may change or vanish while a dialog is open.
std::optional<SaleLine> CartPanelState::lineOf(const QString& lineId) const {
    for (const SaleLine& line : _sale->state().details)
        if (line.id == lineId) return line;
    return std::nullopt;
}

bool CartPanelState::stillOn(const QPointer<CartPanelState>& self, const QString& documentId) const {
    return self && _host.isShown() && _sale->state().id == documentId;
}

std::shared_ptr<SaleCompletion> CartPanelState::completion() const {
    return _deps.completion ? _deps.completion() : nullptr;
}

// ---- line actions ----

void CartPanelState::removeLine(const QString& lineId) {
    _sale->removeLine(lineId);
}

void CartPanelState::stepDown(const QString& lineId) {
    const auto line = lineOf(lineId);
    if (line) _sale->setLineQuantity(lineId, line->quantity - Decimal(1));
}

// The id is taken by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<void> CartPanelState::stepUp(QString lineId) {
    const auto line = lineOf(lineId);
    if (!line) co_return;
    // Worked out once, so the quantity that is checked is the one written: 2 becomes 3 in both
    // calls. Without a stock callback the write follows at once.
    const Decimal next = line->quantity + Decimal(1);
    const QString documentId = _sale->state().id;
    QPointer<CartPanelState> self(this);
    if (_deps.ensureLineInStock) {
        const bool allowed = co_await _deps.ensureLineInStock(_host, lineId, next);
        if (!allowed || !stillOn(self, documentId)) co_return;
    }
    _sale->setLineQuantity(lineId, next);
}

QCoro::Task<void> CartPanelState::editLine(QString lineId) {
    const auto line = lineOf(lineId);
    // The local shared pointer keeps the completion alive across the wait below.
    auto steps = completion();
    if (!line || !steps) co_return;
    co_await steps->editCartLine(_host, *line);
}

QCoro::Task<void> CartPanelState::editLineQuantity(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    const QString documentId = _sale->state().id;
    QPointer<CartPanelState> self(this);
    const auto quantity =
        co_await steps->showLineQuantityDialog(_host, line->quantity, line->productName, line->quantity.isNegative());
    if (!quantity || !stillOn(self, documentId)) co_return;
    // This is a second wait, so the document is checked again after it; the cart may have moved on
    // to another sale since the quantity dialog closed.
    if (_deps.ensureLineInStock) {
        const bool allowed = co_await _deps.ensureLineInStock(_host, lineId, *quantity);
        if (!allowed || !stillOn(self, documentId)) co_return;
    }
    _sale->setLineQuantity(lineId, *quantity);
}

QCoro::Task<void> CartPanelState::editLineDiscount(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    // Permission comes before the dialog, so a refusal opens nothing.
    if (_deps.ensureCanApplyReduction && !_deps.ensureCanApplyReduction(_host, false)) co_return;
    const QString documentId = _sale->state().id;
    QPointer<CartPanelState> self(this);
    const auto value =
        co_await steps->showLineDiscountDialog(_host, line->reductionPrice, line->reductionPercent, line->productName,
                                      line->productPrice);
    if (!value || !stillOn(self, documentId)) co_return;
    // The flag tells how the number is meant: 10 is ten percent with it and an amount of 10
    // without it.
    _sale->updateLineReduction(lineId, value->value, value->isPercent);
}

QCoro::Task<void> CartPanelState::editLinePrice(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    if (_deps.ensureCanEditPrice && !_deps.ensureCanEditPrice(_host)) co_return;
    const QString documentId = _sale->state().id;
    QPointer<CartPanelState> self(this);
    const auto price = co_await steps->showPriceDialog(_host, line->productPrice, line->productName);
    if (!price || !stillOn(self, documentId)) co_return;
    _sale->updateLinePrice(lineId, *price);
}

QCoro::Task<void> CartPanelState::editLineNote(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    const QString documentId = _sale->state().id;
    QPointer<CartPanelState> self(this);
    const auto note = co_await steps->showLineNoteDialog(_host, *line);
    if (!note || !stillOn(self, documentId)) co_return;
    _sale->setLineNote(lineId, *note);
}

// ---- header ----

QCoro::Task<void> CartPanelState::pickCustomer() {
    auto steps = completion();
    if (!steps || _sale->isCustomerLocked()) co_return;
    const QString documentId = _sale->state().id;
    QPointer<CartPanelState> self(this);
    const auto picked = co_await steps->showCustomerPicker(_host);
    if (!picked || !stillOn(self, documentId)) co_return;
    _sale->setCustomer(*picked);
}

void CartPanelState::clearCustomer() {
    // No customer: the cart puts the store's walk-in customer back.
    _sale->setCustomer(CurrentSale::CustomerChoice{});
}

void CartPanelState::setSalesperson(const StaffUser& member, bool pickedByHand) {
    _sale->setSalesperson(staffPrintName(member), member.userId, pickedByHand);
}

QCoro::Task<void> CartPanelState::editDiscount() {
    auto steps = completion();
    if (!steps) co_return;
    if (_deps.ensureCanApplyReduction && !_deps.ensureCanApplyReduction(_host, true)) co_return;
    // doc refers to the live cart, so the id has to be copied before the wait; read afterwards,
    // doc.id could be compared with itself and a swapped sale would go unnoticed.
    const SaleDocument& doc = _sale->state();
    const QString documentId = doc.id;
    QPointer<CartPanelState> self(this);
    const auto value = co_await steps->showDiscountDialog(_host, doc.reductionAmount, doc.reductionPercent, doc.totalAmount);
    if (!value || !stillOn(self, documentId)) co_return;
    _sale->updateInvoiceReduction(value->value, value->isPercent);
}

QCoro::Task<void> CartPanelState::editSurcharge() {
    auto steps = completion();
    if (!steps) co_return;
    const SaleDocument& doc = _sale->state();
    const QString documentId = doc.id;
    QPointer<CartPanelState> self(this);
    const auto value = co_await steps->showSurchargeDialog(_host, doc.surchargeAmount, doc.surchargePercent);
    if (!value || !stillOn(self, documentId)) co_return;
    _sale->updateInvoiceSurcharge(value->value, value->isPercent);
}

QCoro::Task<void> CartPanelState::editNote() {
    const QString documentId = _sale->state().id;
    QPointer<CartPanelState> self(this);
    // An empty note is still an answer and replaces the old text; only a cancelled dialog gives
    // none.
    const auto note = co_await _host.editInvoiceNote(_sale->state().invoiceNote);
    if (!note || !stillOn(self, documentId)) co_return;
    _sale->setInvoiceNote(*note);
}

// ---- action bar ----

QCoro::Task<void> CartPanelState::run(CartPanelAction action) {
    // button points into _view, which refresh() replaces, so it is read only before the first
    // wait. A button's lock flag is not tested here.
    const CartPanelButton* button = _view.button(action);
    if (!button || !button->shown || !button->enabled) co_return;
    auto steps = completion();
    switch (action) {
    case CartPanelAction::save:
        if (steps) co_await steps->saveEditedInvoice(_host);
        break;
    case CartPanelAction::saveAndPrint:
        if (steps) co_await steps->saveAndPrintEditedInvoice(_host);
        break;
    case CartPanelAction::pay:
        if (_deps.pay) co_await _deps.pay(_host);
        break;
    case CartPanelAction::print:
        if (_deps.printBill)
            co_await _deps.printBill(_host);
        else
            co_await printBill();
        break;
    case CartPanelAction::exit:
        if (steps) co_await steps->exitEditedInvoice(_host);
        break;
    case CartPanelAction::newInvoice:
        _sale->clear();
        break;
    case CartPanelAction::pause:
        co_await hold();
        break;
    case CartPanelAction::printQr:
        if (_deps.printQr) co_await _deps.printQr(_host);
        break;
    case CartPanelAction::remove:
        co_await deleteSale();
        break;
    }
}

QCoro::Task<void> CartPanelState::printBill() {
    auto steps = completion();
    if (!steps) co_return;
    // The print step writes the code and time into a copy of the cart's
    // document; they go back into the cart only while it holds that sale.
    SaleDocument copy = _sale->state();
    const QString documentId = copy.id;
    QPointer<CartPanelState> self(this);
    PrintReport report;
    // An exception becomes a failed report, so the steps after it still copy back what was written
    // to copy and show the message.
    try {
        report = co_await steps->printCartInvoice(copy);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        if (_deps.logPrintError) _deps.logPrintError(text);
        report = PrintReport{PrintOutcome::failed, cartPrintErrorText(text)};
    }
    // The panel may be gone after the print, so self is tested before a member is used.
    if (!self) co_return;
    // The write-back does not ask whether the panel is shown, unlike stillOn(): the code belongs
    // to the sale even if the user has left the screen. Only the message needs a visible panel.
    if (_sale->state().id == documentId) {
        SaleDocument& cart = _sale->document();
        cart.code = copy.code;
        cart.invoiceDate = copy.invoiceDate;
        _sale->bump();
    }
    if (!report.message.isEmpty() && _host.isShown()) _host.showSnackBar(report.message);
}

QCoro::Task<void> CartPanelState::hold() {
    auto steps = completion();
    if (!steps) co_return;
    const SaleDocument copy = _sale->state();
    const QString documentId = copy.id;
    QPointer<CartPanelState> self(this);
    // Captures the guarded pointer and the id by value, so the step may call it late; it then
    // clears nothing if the panel is gone or the cart holds another sale.
    auto clearIfStill = [self, documentId] {
        if (self && self->_sale->state().id == documentId) self->_sale->clear();
    };
    const bool paused = co_await steps->pauseSale(_host, copy, clearIfStill);
    if (!paused || !self) co_return;
    // Repeats the clear in case the step did not call it; if the cart has already moved to another
    // document this does nothing.
    clearIfStill();
    if (_host.isShown()) co_await _host.showHeldSalesSheet();
}

QCoro::Task<void> CartPanelState::deleteSale() {
    const SaleDocument copy = _sale->state();
    const QString documentId = copy.id;
    QPointer<CartPanelState> self(this);
    auto clearIfStill = [self, documentId] {
        if (self && self->_sale->state().id == documentId) self->_sale->clear();
    };
    // A paused sale is deleted by the completion step, which gets the callback to empty the cart;
    // this method does not clear it itself. Without a completion nothing happens.
    if (isPausedInvoice(copy)) {
        auto steps = completion();
        if (steps) co_await steps->deletePausedSale(_host, copy, clearIfStill);
        co_return;
    }
    // run() does not look at the button's lock, so the right to drop a draft is asked for here.
    if (_deps.ensureCounterAction && !_deps.ensureCounterAction(_host, QStringLiteral("counter.void_draft"))) co_return;
    _sale->clear();
}

}  // namespace vyk
