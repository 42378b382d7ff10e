#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "domain/sale/sale_document.h"

namespace vyk {

/// The totals block of a cart: the figures (total, product reduction with
/// the invoice discount counted in, surcharge, tax, quantity) beside two
/// buttons of its user, add a surcharge and edit the invoice note. The full
/// form lists the rows; the compact form lays them out two by two and opens
/// the full form in a dialog on a tap (or Enter/Space); where a label would
/// be cut at two a row, one a row.
class RestaurantOrderTotals : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> surcharge;
        std::function<void()> note;
    };

    RestaurantOrderTotals(SaleDocument document, bool compact, Actions actions, QWidget* parent = nullptr);

    /// Shows the document's figures (the block keeps its children).
    void setDocument(const SaleDocument& document);
    const SaleDocument& document() const { return _document; }
    bool isCompact() const { return _compact; }

    /// The height of the compact grid for a document: 22 a row, two cells a
    /// row, never below 44.
    static int compactHeight(const SaleDocument& document);
    /// How many cells a row of the compact grid holds at `gridWidth`: two
    /// when every label and value reads whole in half the width, else one
    /// (the grid then grows by 22 a row).
    static int compactCellsPerRow(const SaleDocument& document, int gridWidth);

    /// The full totals in a dialog over `context`, titled with the document's
    /// code; its buttons close the dialog first and then run the action.
    static QCoro::Task<void> showFullTotalsDialog(QWidget* context, SaleDocument document, Actions actions);

private:
    void rebuild();

    SaleDocument _document;
    bool _compact;
    Actions _actions;
    /// The figures (grid or rows) and the note button, updated in place.
    QPointer<QWidget> _figures;
    QPointer<QWidget> _note;
};

}  // namespace vyk
