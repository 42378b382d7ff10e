#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "domain/catalog/unit_barcode_hit.h"
#include "domain/search/product_search.h"

class QLineEdit;
class QListView;

namespace vyk {

class ProductSuggestionModel;

/// What the screen gives the search field.
struct ProductSearchFieldOptions {
    ProductSearchIndex products{};
    QWidget* nextFocus = nullptr;  ///< gets the cursor after a choice (the quantity field)
    std::function<void(const Product&)> onChosen{};
    /// Enter: true when the screen dealt with the text.
    std::function<QCoro::Task<bool>(QString)> onSubmitText{};
    std::function<QCoro::Task<std::optional<UnitBarcodeHit>>(QString)> unitLookup{};
    std::function<void(const Product&, const ProductUnitProduct&)> onChosenWithUnit{};
    std::function<QString(const Decimal&)> formatPrice{};  ///< the default groups thousands with "."
};

/// The input line of the sale screen into which the cashier types or scans:
/// matching products pop up once the folded text has three characters, a
/// unit barcode puts its product first, Enter goes to the screen first and
/// Tab chooses the highlighted product and moves on.
class ProductSearchField : public QWidget {
    Q_OBJECT
public:
    explicit ProductSearchField(ProductSearchFieldOptions options, QWidget* parent = nullptr);
    ~ProductSearchField() override;

    QLineEdit* lineEdit() const { return _line; }
    QListView* suggestionList() const;
    ProductSuggestionModel* model() const { return _model; }
    /// A new catalogue snapshot; suggested units of the old one are dropped.
    void setProducts(ProductSearchIndex products);

    /// Indexes of the catalogue products matching `text` (folded key of at
    /// least three characters), in catalogue order.
    std::vector<std::size_t> matches(const QString& text) const;
    /// Fills the list for `text`, asking the unit lookup when the text has
    /// more than two characters and no space. An answer that arrives after
    /// the field's text changed is dropped.
    QCoro::Task<> refreshOptions(QString text);
    /// The row highlighted in the list, or -1.
    int highlightedRow() const;
    void setHighlightedRow(int row);
    /// Chooses the product of `row`: the field takes its label, the screen is
    /// told and the cursor moves to the next field.
    void choose(int row);
    /// The largest height of the list for the current window.
    int maxListHeight() const;
    bool suggestionsShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SearchLineEdit;
    void placeList();
    void hideList();
    void moveHighlight(int delta);
    bool chooseHighlighted();
    QCoro::Task<> onEnter();
    void onTab();

    ProductSearchFieldOptions _options;
    QLineEdit* _line;
    QPointer<QListView> _list;
    ProductSuggestionModel* _model;
    quint64 _generation = 0;
};

}  // namespace vyk
