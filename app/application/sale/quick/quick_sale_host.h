#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "application/sale/sale_screen_host.h"
#include "domain/catalog/product.h"
#include "domain/decimal.h"
#include "domain/sale/sale_document.h"

namespace vyk {

/// What the quick sale screen's state needs of its widget beyond a sale
/// screen host: the search box, its own small dialogs, the document
/// lookups, the held-sales sheet and navigation.
class QuickSaleHost : public SaleScreenHost {
public:
    SaleScreenKind screenKind() const final { return SaleScreenKind::tile; }
    virtual void focusSearch() = 0;
    virtual QString searchText() const = 0;
    /// Sets the box's text; the state hears the change through searchEdited().
    virtual void setSearchText(const QString& text) = 0;
    /// The search box holds the keyboard focus.
    virtual bool searchFocused() const = 0;
    /// The caret is in another editable text of the screen or a dialog.
    virtual bool caretInTextField() const = 0;
    /// Hides the snack bar on show (a finished sync replaces its "Syncing").
    virtual void hideSnackBar() {}

    /// "Quantity — <name>": the quantity typed (1 for an empty or unreadable
    /// field), or none when cancelled.
    virtual QCoro::Task<std::optional<Decimal>> askQuantity(QString productName) = 0;
    /// The invoice note as typed (possibly empty), or none when cancelled.
    virtual QCoro::Task<std::optional<QString>> editInvoiceNote(QString current) = 0;
    /// A confirmation whose safe answer comes first: true only for yes.
    virtual QCoro::Task<bool> confirm(QString message, QString title, QString yes, QString no) = 0;
    /// The invoice (or, with `orders`, the order) lookup, limited to one
    /// customer when `onlyCustomerId` is not empty: the chosen document with
    /// its lines, or none.
    virtual QCoro::Task<std::optional<SaleDocument>> lookupDocument(bool orders, QString onlyCustomerId) = 0;
    virtual QCoro::Task<void> showHeldSalesSheet() = 0;
    /// The product dialog on `product`: true when it was saved (the dialog
    /// reloads the catalogue itself).
    virtual QCoro::Task<bool> editProduct(Product product) = 0;
    /// Replaces the current route.
    virtual void go(const QString& location) = 0;
    /// Opens a route over this screen.
    virtual void push(const QString& location) = 0;
};

}  // namespace vyk
