#include "ui/widgets/product_search_field.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "domain/search/vn_search_key.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/product_suggestion_model.h"

namespace vyk {

namespace {
constexpr int kRowHeight = 35;
constexpr int kPriceColumn = 120;
constexpr int kFieldHeight = 40;

// One suggestion: the label cut with an ellipsis, the price right-aligned in
// its own column with figures of equal width.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRectF row(option.rect);
        if (option.state & QStyle::State_Selected) painter->fillRect(row, QColor::fromRgba(0xFF3D3D3D));
        painter->setPen(Qt::white);
        painter->setFont(kitFont(14));
        drawElidedText(*painter, row.adjusted(10, 0, -kPriceColumn - 10, 0), Qt::AlignLeft,
                       index.data(Qt::DisplayRole).toString());
        painter->setFont(kitFont(14, QFont::DemiBold));
        drawTabularText(*painter, QRectF(row.right() - kPriceColumn - 10, row.top(), kPriceColumn, row.height()),
                        Qt::AlignRight, index.data(ProductSuggestionModel::PriceRole).toString());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(200, kRowHeight); }
};
}  // namespace

/// The field's line: Tab is caught here, before Qt's focus chain sees it.
class SearchLineEdit : public QLineEdit {
public:
    explicit SearchLineEdit(ProductSearchField* owner) : QLineEdit(owner), _owner(owner) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
                _owner->onTab();
                return true;
            }
        }
        return QLineEdit::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Down:
                _owner->moveHighlight(1);
                return;
            case Qt::Key_Up:
                _owner->moveHighlight(-1);
                return;
            case Qt::Key_Escape:
                if (_owner->suggestionsShown()) {
                    _owner->hideList();
                    return;
                }
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!event->isAutoRepeat()) _owner->onEnter();
                break;
            default:
                break;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason) _owner->hideList();
    }

private:
    ProductSearchField* _owner;
};

ProductSearchField::ProductSearchField(ProductSearchFieldOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("productSearchField"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _line = new SearchLineEdit(this);
    _line->setObjectName(QStringLiteral("productSearchLine"));
    _line->setFixedHeight(kFieldHeight);
    _line->setFont(kitFont(14));
    _line->setPlaceholderText(pickText(QStringLiteral("Nhập / quét mã / tên sản phẩm"),
                                       QStringLiteral("Type / scan a code / product name"),
                                       QStringLiteral("Saisir / scanner un code / nom du produit")));
    _line->setStyleSheet(QStringLiteral(
        "QLineEdit { background: black; color: white; border: 1px solid #4B4B4B; border-radius: 3px; padding: 0 10px; }"
        "QLineEdit:focus { border: 2px solid #F9D134; }"));
    layout->addWidget(_line);
    setFocusProxy(_line);

    _model = new ProductSuggestionModel(this);
    if (_options.formatPrice) _model->setPriceFormatter(_options.formatPrice);
    connect(_line, &QLineEdit::textEdited, this, [this](const QString& text) { refreshOptions(text); });
}

QListView* ProductSearchField::suggestionList() const {
    return _list.data();
}

ProductSearchField::~ProductSearchField() {
    // The line goes first, while this field is whole: a focused line is told
    // of its lost focus as it goes, and hides the list through this field.
    delete _line;
    _line = nullptr;
    if (_list) delete _list.data();
}

void ProductSearchField::setProducts(ProductSearchIndex products) {
    const bool sameSnapshot = &products.products() == &_options.products.products();
    // The rows point into the old snapshot: drop them first, and make any
    // lookup still running forget its answer.
    _model->setRows({});
    ++_generation;
    _options.products = std::move(products);
    if (!sameSnapshot) _model->suggestedUnits().clear();
    hideList();
}

std::vector<std::size_t> ProductSearchField::matches(const QString& text) const {
    const QString key = vnSearchKey(text.trimmed());
    if (key.size() < 3) return {};
    return _options.products.matching(key);
}

QCoro::Task<> ProductSearchField::refreshOptions(QString text) {
    const quint64 generation = ++_generation;
    const std::vector<std::size_t> local = matches(text);
    const auto& catalogue = _options.products.products();
    auto rowsOf = [&catalogue, &local](const QString& skipId) {
        std::vector<const Product*> rows;
        rows.reserve(local.size());
        for (std::size_t index : local)
            if (skipId.isNull() || catalogue[index].productId != skipId) rows.push_back(&catalogue[index]);
        return rows;
    };
    // Local matches show at once; a unit barcode hit joins them when it comes.
    _model->setRows(rowsOf(QString()));
    placeList();
    setHighlightedRow(_model->rowCount() > 0 ? 0 : -1);

    const QString trimmed = text.trimmed();
    if (trimmed.size() <= 2 || trimmed.contains(QLatin1Char(' ')) || !_options.unitLookup) co_return;
    QPointer<ProductSearchField> self(this);
    std::optional<UnitBarcodeHit> hit;
    try {
        hit = co_await _options.unitLookup(trimmed);
    } catch (const std::exception&) {
        hit.reset();
    }
    // The field may be gone, or its text moved on while the lookup ran.
    if (!self || generation != _generation || _line->text().trimmed() != trimmed || !hit) co_return;
    _model->suggestedUnits().insert(hit->product.productId, hit->unit);
    _model->setRows(rowsOf(hit->product.productId), hit->product);
    placeList();
    setHighlightedRow(0);
}

int ProductSearchField::highlightedRow() const {
    return _list && _list->currentIndex().isValid() ? _list->currentIndex().row() : -1;
}

void ProductSearchField::setHighlightedRow(int row) {
    if (!_list) return;
    if (row < 0 || row >= _model->rowCount()) {
        _list->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex index = _model->index(row);
    _list->setCurrentIndex(index);
    _list->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void ProductSearchField::moveHighlight(int delta) {
    const int count = _model->rowCount();
    if (count == 0) return;
    const int row = highlightedRow();
    setHighlightedRow(std::clamp(row < 0 ? 0 : row + delta, 0, count - 1));
}

void ProductSearchField::choose(int row) {
    const Product* chosen = _model->productAt(row);
    if (!chosen) return;
    const Product product = *chosen;  // the rows are replaced below
    const ProductUnitProduct* unitPtr = _model->suggestedUnit(product);
    const std::optional<ProductUnitProduct> unit = unitPtr ? std::optional(*unitPtr) : std::nullopt;
    _line->setText(_model->label(product));
    ++_generation;
    hideList();
    QPointer<ProductSearchField> self(this);
    QPointer<QWidget> next(_options.nextFocus);
    if (unit && _options.onChosenWithUnit)
        _options.onChosenWithUnit(product, *unit);
    else if (_options.onChosen)
        _options.onChosen(product);
    // The screen may have closed the field while handling the choice.
    if (self && next) next->setFocus(Qt::TabFocusReason);
}

bool ProductSearchField::chooseHighlighted() {
    if (!suggestionsShown() || highlightedRow() < 0) return false;
    choose(highlightedRow());
    return true;
}

QCoro::Task<> ProductSearchField::onEnter() {
    QPointer<ProductSearchField> self(this);
    const QString text = _line->text();
    bool dealt = false;
    if (_options.onSubmitText) dealt = co_await _options.onSubmitText(text);
    if (!self || dealt) co_return;
    chooseHighlighted();
}

void ProductSearchField::onTab() {
    if (chooseHighlighted()) return;
    QWidget* next = _options.nextFocus;
    // A disabled next field (the quantity in Auto mode) passes the cursor on.
    if (next && next->isEnabled() && next->isVisible()) {
        next->setFocus(Qt::TabFocusReason);
    } else {
        focusNextChild();
    }
}

bool ProductSearchField::suggestionsShown() const {
    return _list && _list->isVisible();
}

int ProductSearchField::maxListHeight() const {
    return std::clamp(window()->height() / 2, 220, 460);
}

void ProductSearchField::placeList() {
    if (_model->rowCount() == 0 || !_line->isVisible()) {
        hideList();
        return;
    }
    QWidget* host = window();
    if (!_list) {
        // A child of the window, so it floats over the screen without taking
        // the focus from the field.
        _list = new QListView(host);
        _list->setObjectName(QStringLiteral("productSuggestions"));
        _list->setModel(_model);
        _list->setItemDelegate(new SuggestionDelegate(_list));
        _list->setUniformItemSizes(true);  // only the visible rows are laid out
        _list->setFocusPolicy(Qt::NoFocus);
        _list->setSelectionMode(QAbstractItemView::SingleSelection);
        _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        _list->setStyleSheet(
            QStringLiteral("QListView { background: black; border: 1px solid #3D3D3D; }"
                           "QScrollBar:vertical { background: #111111; width: 10px; margin: 0; }"
                           "QScrollBar::handle:vertical { background: #555555; border-radius: 4px; min-height: 30px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
        connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
        host->installEventFilter(this);
    }
    const QPoint at = _line->mapTo(host, QPoint(0, _line->height()));
    const int height = qMin(maxListHeight(), _model->rowCount() * kRowHeight + 2);
    _list->setGeometry(at.x(), at.y(), qMin(width(), host->width() - at.x()), height);
    _list->raise();
    _list->show();
}

void ProductSearchField::hideList() {
    if (_list) _list->hide();
}

void ProductSearchField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (suggestionsShown()) placeList();
}

void ProductSearchField::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    hideList();
}

bool ProductSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (_list && watched == window() && event->type() == QEvent::Resize && suggestionsShown()) placeList();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vyk
