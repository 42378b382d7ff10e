#include "ui/widgets/restaurant_order_totals.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <any>

#include "application/sale/cart_totals_rows.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/plain_tool_tip.h"
#include "ui/widgets/sale_text_scale.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

constexpr int kOrderTotalsCompactRow = 22;
const QColor kOrderTotalsLabel(0x6B, 0x6B, 0x6B);
const QColor kOrderTotalsValue(0x1C, 0x1C, 0x1C);
const QColor kOrderTotalsRule(0xE4, 0xE4, 0xE4);

enum class OrderTotalsIcon { plus, note };

/// A square button with a painted icon (the gutter of the totals block).
class OrderTotalsGutterButton : public KitAbstractButton {
public:
    OrderTotalsGutterButton(OrderTotalsIcon icon, QColor colour, int size, const QString& tip,
                            std::function<void()> action, QWidget* parent)
        : KitAbstractButton(parent), _icon(icon), _colour(colour), _size(size) {
        setFixedSize(size, size);
        setToolTip(plainToolTip(tip));
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [action] {
            if (action) action();
        });
    }

    void setLook(QColor colour, const QString& tip) {
        setToolTip(plainToolTip(tip));
        setAccessibleName(tip);
        if (colour == _colour) return;
        _colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
            painter.drawRoundedRect(box, 6, 6);
        }
        const qreal iconSize = _size == 40 ? 26 : 20;
        const QRectF icon(box.center().x() - iconSize / 2, box.center().y() - iconSize / 2, iconSize, iconSize);
        if (_icon == OrderTotalsIcon::plus) {
            painter.setPen(QPen(_colour, iconSize / 7, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(icon.center().x(), icon.top() + 2), QPointF(icon.center().x(), icon.bottom() - 2));
            painter.drawLine(QPointF(icon.left() + 2, icon.center().y()), QPointF(icon.right() - 2, icon.center().y()));
        } else {
            // A filled sheet with a folded corner and two written lines.
            const qreal fold = iconSize / 4;
            const QRectF sheet = icon.adjusted(iconSize / 8, 0, -iconSize / 8, 0);
            QPainterPath path;
            path.moveTo(sheet.topLeft());
            path.lineTo(sheet.right() - fold, sheet.top());
            path.lineTo(sheet.right(), sheet.top() + fold);
            path.lineTo(sheet.bottomRight());
            path.lineTo(sheet.bottomLeft());
            path.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(_colour);
            painter.drawPath(path);
            painter.setPen(QPen(Qt::white, 1.5));
            const qreal x0 = sheet.left() + sheet.width() * 0.2;
            const qreal x1 = sheet.right() - sheet.width() * 0.2;
            painter.drawLine(QPointF(x0, sheet.top() + sheet.height() * 0.45), QPointF(x1, sheet.top() + sheet.height() * 0.45));
            painter.drawLine(QPointF(x0, sheet.top() + sheet.height() * 0.68), QPointF(x1, sheet.top() + sheet.height() * 0.68));
        }
        if (hasFocus()) drawFocusRing(painter, box, 6);
    }
    void enterEvent(QEnterEvent* event) override {
        update();
        KitAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        KitAbstractButton::leaveEvent(event);
    }

private:
    OrderTotalsIcon _icon;
    QColor _colour;
    int _size;
};

/// The rows of the full form: label left, value right, thin rules between.
class OrderTotalsRowsView : public QWidget {
public:
    OrderTotalsRowsView(std::vector<CartTotalsRow> rows, QWidget* parent) : QWidget(parent), _rows(std::move(rows)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(qRound(rowHeight() * static_cast<qreal>(_rows.size())));
    }

    void setRows(std::vector<CartTotalsRow> rows) {
        if (rows == _rows) return;
        _rows = std::move(rows);
        setFixedHeight(qRound(rowHeight() * static_cast<qreal>(_rows.size())));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal height = rowHeight();
        for (std::size_t i = 0; i < _rows.size(); ++i) {
            const QRectF row(0, height * static_cast<qreal>(i), width(), height);
            painter.setFont(kitFont(14, QFont::DemiBold));
            const qreal valueWidth = tabularTextWidth(painter.font(), _rows[i].value);
            painter.setPen(kOrderTotalsValue);
            drawTabularText(painter, row, Qt::AlignRight, _rows[i].value);
            painter.setFont(kitFont(14));
            painter.setPen(kOrderTotalsLabel);
            drawElidedText(painter, row.adjusted(0, 0, -valueWidth - 8, 0), Qt::AlignLeft, _rows[i].label);
            if (i + 1 < _rows.size()) {
                painter.setPen(QPen(kOrderTotalsRule, 1));
                painter.drawLine(QPointF(0, row.bottom() - 0.5), QPointF(width(), row.bottom() - 0.5));
            }
        }
    }

private:
    qreal rowHeight() const { return saleScaledRowHeight(this); }

    std::vector<CartTotalsRow> _rows;
};

/// Whether every label and value of `cells` reads whole at two cells a row
/// of a compact grid `gridWidth` wide.
bool orderTotalsPairsFit(const std::vector<CartTotalsRow>& cells, qreal gridWidth) {
    const qreal room = gridWidth / 2.0 - 6 - 4;
    const QFontMetricsF labels(kitFont(12.5));
    const QFont values = kitFont(12.5, QFont::DemiBold);
    for (const CartTotalsRow& cell : cells) {
        if (labels.horizontalAdvance(cell.label) + tabularTextWidth(values, cell.value) > room) return false;
    }
    return true;
}

/// The compact grid: two cells a row, 22 high each, or one cell a row when a
/// label and its value would not read whole in half the width (English at
/// the order panel's 350). The whole grid is one tap target.
class OrderTotalsCompactGrid : public KitAbstractButton {
public:
    OrderTotalsCompactGrid(std::vector<CartTotalsRow> cells, int height, QWidget* parent)
        : KitAbstractButton(parent), _cells(std::move(cells)), _pairedHeight(height) {
        setObjectName(QStringLiteral("rest-totals-compact"));
        const QString tip = pickText(QStringLiteral("Xem đủ tổng kết"), QStringLiteral("Show full totals"),
                                     QStringLiteral("Afficher le total complet"));
        setToolTip(plainToolTip(tip));
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(height);
    }

    /// New figures at the width the grid has: its height is right at once.
    void setCells(std::vector<CartTotalsRow> cells, int pairedHeight) {
        if (cells == _cells && pairedHeight == _pairedHeight) return;
        _cells = std::move(cells);
        _pairedHeight = pairedHeight;
        settleHeight();
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        KitAbstractButton::resizeEvent(event);
        settleHeight();
    }
    // Only the height follows the width, so this settles at once.
    void settleHeight() {
        _perRow = orderTotalsPairsFit(_cells, width()) ? 2 : 1;
        const int rows = int((_cells.size() + std::size_t(_perRow) - 1) / std::size_t(_perRow));
        const int height = _perRow == 2 ? _pairedHeight : std::max(_pairedHeight, rows * kOrderTotalsCompactRow);
        if (height != this->height()) setFixedHeight(height);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) painter.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
        const qreal cellWidth = width() / qreal(_perRow);
        for (std::size_t i = 0; i < _cells.size(); ++i) {
            const int row = static_cast<int>(i / std::size_t(_perRow));
            const int column = static_cast<int>(i % std::size_t(_perRow));
            const QRectF cell(cellWidth * column + 2, row * kOrderTotalsCompactRow, cellWidth - 6,
                              kOrderTotalsCompactRow);
            painter.setFont(kitFont(12.5, QFont::DemiBold));
            const qreal valueWidth = std::min(tabularTextWidth(painter.font(), _cells[i].value), cell.width() * 0.6);
            painter.setPen(kOrderTotalsValue);
            drawTabularText(painter, cell, Qt::AlignRight, _cells[i].value);
            painter.setFont(kitFont(12.5));
            painter.setPen(kOrderTotalsLabel);
            drawElidedText(painter, cell.adjusted(0, 0, -valueWidth - 4, 0), Qt::AlignLeft, _cells[i].label);
        }
        if (hasFocus()) drawFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 4);
    }
    void enterEvent(QEnterEvent* event) override {
        update();
        KitAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        KitAbstractButton::leaveEvent(event);
    }

private:
    std::vector<CartTotalsRow> _cells;
    int _pairedHeight;
    int _perRow = 2;
};

/// The note button's colour and tooltip: amber with the note, grey without.
std::pair<QColor, QString> orderTotalsNoteLook(const SaleDocument& document) {
    const bool hasNote = !document.invoiceNote.isEmpty();
    const QString tip = hasNote ? document.invoiceNote
                                : pickText(QStringLiteral("Ghi chú hóa đơn"), QStringLiteral("Invoice note"),
                                           QStringLiteral("Note de facture"));
    return {hasNote ? QColor(0xE0, 0x9A, 0x1A) : QColor(0xA8, 0xA8, 0xA8), tip};
}

QWidget* orderTotalsGutterButton(const SaleDocument& document, bool surcharge, int size,
                                 std::function<void()> action, QWidget* parent) {
    if (surcharge) {
        auto* button = new OrderTotalsGutterButton(
            OrderTotalsIcon::plus, QColor(0x2E, 0x9E, 0x48), size,
            pickText(QStringLiteral("Phụ thu"), QStringLiteral("Surcharge"), QStringLiteral("Surtaxe")),
            std::move(action), parent);
        button->setObjectName(QStringLiteral("rest-totals-surcharge"));
        return button;
    }
    const auto [colour, tip] = orderTotalsNoteLook(document);
    auto* button = new OrderTotalsGutterButton(OrderTotalsIcon::note, colour, size, tip, std::move(action), parent);
    button->setObjectName(QStringLiteral("rest-totals-note"));
    return button;
}

}  // namespace

RestaurantOrderTotals::RestaurantOrderTotals(SaleDocument document, bool compact, Actions actions, QWidget* parent)
    : QWidget(parent), _document(std::move(document)), _compact(compact), _actions(std::move(actions)) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    rebuild();
}

void RestaurantOrderTotals::setDocument(const SaleDocument& document) {
    _document = document;
    if (!_figures || !_note) {
        rebuild();
        return;
    }
    // The same children take the new figures: rebuilt ones would be laid
    // out first without their height, and the cart lines above the block
    // would grow and shrink back, each time a repaint of the whole list.
    const AppLanguage language = appL10n().language();
    if (_compact) {
        static_cast<OrderTotalsCompactGrid*>(_figures.data())
            ->setCells(cartTotalsRows(_document, CartTotalsForm::restaurantCompact, language), compactHeight(_document));
    } else {
        static_cast<OrderTotalsRowsView*>(_figures.data())
            ->setRows(cartTotalsRows(_document, CartTotalsForm::restaurantFull, language));
    }
    const auto [colour, tip] = orderTotalsNoteLook(_document);
    static_cast<OrderTotalsGutterButton*>(_note.data())->setLook(colour, tip);
}

int RestaurantOrderTotals::compactHeight(const SaleDocument& document) {
    const bool surcharge = cartTotalsFigures(document).surcharge > Decimal();
    return std::max(44, kOrderTotalsCompactRow * (surcharge ? 3 : 2));
}

int RestaurantOrderTotals::compactCellsPerRow(const SaleDocument& document, int gridWidth) {
    const auto cells = cartTotalsRows(document, CartTotalsForm::restaurantCompact, appL10n().language());
    return orderTotalsPairsFit(cells, gridWidth) ? 2 : 1;
}

void RestaurantOrderTotals::rebuild() {
    // The block is rebuilt from the document as a whole: its children are few.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->hide();  // gone from the picture now, deleted once the loop runs
        child->deleteLater();
    }
    delete layout();

    const AppLanguage language = appL10n().language();
    if (_compact) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(orderTotalsGutterButton(_document, true, 44, _actions.surcharge, this), 0, Qt::AlignTop);
        _note = orderTotalsGutterButton(_document, false, 44, _actions.note, this);
        row->addWidget(_note, 0, Qt::AlignTop);
        row->addSpacing(6);
        auto* grid = new OrderTotalsCompactGrid(cartTotalsRows(_document, CartTotalsForm::restaurantCompact, language),
                                                compactHeight(_document), this);
        QPointer<RestaurantOrderTotals> self(this);
        // The figures of the moment of the tap: the grid outlives documents.
        connect(grid, &QAbstractButton::clicked, this, [self] {
            if (self) showFullTotalsDialog(self, self->_document, self->_actions);
        });
        row->addWidget(grid, 1, Qt::AlignTop);
        _figures = grid;
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    auto* gutter = new QVBoxLayout;
    gutter->setSpacing(10);
    gutter->addWidget(orderTotalsGutterButton(_document, true, 40, _actions.surcharge, this));
    _note = orderTotalsGutterButton(_document, false, 40, _actions.note, this);
    gutter->addWidget(_note);
    gutter->addStretch(1);
    row->addLayout(gutter);
    row->addSpacing(30);
    _figures = new OrderTotalsRowsView(cartTotalsRows(_document, CartTotalsForm::restaurantFull, language), this);
    row->addWidget(_figures, 1, Qt::AlignTop);
}

QCoro::Task<void> RestaurantOrderTotals::showFullTotalsDialog(QWidget* context, SaleDocument document,
                                                              Actions actions) {
    enum class Chosen { surcharge, note };
    const V1DialogBuilder builder = [document](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> closing(&route);
        Actions inside;
        inside.surcharge = [closing] {
            if (closing) closing->close(Chosen::surcharge);
        };
        inside.note = [closing] {
            if (closing) closing->close(Chosen::note);
        };
        V1DialogOptions options;
        options.title = document.code.value_or(QString());
        options.body = new RestaurantOrderTotals(document, false, inside);
        options.width = 350;
        options.bodyInsets = QMargins(16, 16, 16, 16);
        return new V1Dialog(route, options);
    };
    const std::optional<Chosen> chosen = co_await showV1Dialog<Chosen>(context, builder);
    // The dialog is closed by now: the editor opens over the screen.
    if (!chosen) co_return;
    if (*chosen == Chosen::surcharge && actions.surcharge) actions.surcharge();
    if (*chosen == Chosen::note && actions.note) actions.note();
}

}  // namespace vyk
