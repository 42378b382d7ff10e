/*
 * Lists the paused invoices in a sheet and resumes or deletes the one chosen. The coroutine at the
 * end opens the sheet through a builder; the body it makes listens to the visible held sales and
 * hands each list to the model, whose signals resize the view and toggle the empty notice.
 * Resuming closes the route with the sale as its result, and the coroutine carries on from there;
 * deleting goes straight to the sale completion and leaves the route open. Painting, hit testing
 * and the height calculation share the same row geometry, so it has to change in one place for
 * all.
 */
#include "ui/widgets/held_sales_sheet.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/sale/held_sales_list_model.h"
#include "application/sale/sale_completion.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_sheet.h"

namespace vyk {

namespace {

// Also the unit of fitRows() and of the smallest list limit, so three rows need 3 * 58 = 174
// pixels.
constexpr int kHeldSaleRowHeight = 58;
constexpr int kHeldSaleCross = 30;
const QColor kHeldSaleAmber(0xE0, 0x9A, 0x1A);
const QColor kHeldSaleRed(0xD2, 0x3B, 0x3B);

/// Where a row's cross stands.
QRectF heldSaleCrossRect(const QRect& row) {
    // QRect::right() is the last pixel inside the row. For a row at 0,0 of 400 x 58 it is 399, so
    // the cross spans x 357 to 387, and y 13 to 43 around the centre 28.
    return QRectF(row.right() - 12 - kHeldSaleCross, row.center().y() - kHeldSaleCross / 2.0, kHeldSaleCross,
                  kHeldSaleCross);
}

/// Paints one held sale: pause mark, title and subtitle, the cross.
class HeldSaleRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width is the one the view offers; only the height is fixed.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kHeldSaleRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The view uses one painter for its rows, so pen, brush, font and render hint are put back
        // at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        // The view sets this state on the current row only while it has the keyboard, so both
        // highlight and ring vanish when focus goes elsewhere.
        const bool current = option.state & QStyle::State_HasFocus;
        const bool hovered = option.state & QStyle::State_MouseOver;
        painter->fillRect(row, current ? QColor(0xEC, 0xF1, 0xF8) : hovered ? QColor(0xF2, 0xF2, 0xF2) : Qt::white);
        painter->setPen(QPen(QColor(0xE6, 0xE6, 0xE6), 1));
        // The half pixel centres the line on the row's last pixel line; on a whole coordinate
        // antialiasing would smear it over two.
        painter->drawLine(QPointF(row.left() + 16, row.bottom() + 0.5), QPointF(row.right() - 16, row.bottom() + 0.5));

        // The pause mark: two amber bars.
        const QPointF mark(row.left() + 30, row.center().y() + 0.5);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kHeldSaleAmber);
        painter->drawRoundedRect(QRectF(mark.x() - 7, mark.y() - 9, 5, 18), 1.5, 1.5);
        painter->drawRoundedRect(QRectF(mark.x() + 2, mark.y() - 9, 5, 18), 1.5, 1.5);

        const QRectF cross = heldSaleCrossRect(row);
        const QRectF text(row.left() + 56, row.top() + 8, cross.left() - 12 - (row.left() + 56), row.height() - 16);
        painter->setPen(QColor(0x1C, 0x1C, 0x1C));
        painter->setFont(kitFont(14.5, QFont::DemiBold));
        drawElidedText(*painter, QRectF(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft,
                       index.data(HeldSalesListModel::TitleRole).toString());
        painter->setPen(QColor(0x70, 0x70, 0x70));
        painter->setFont(kitFont(12.5));
        drawElidedText(*painter, QRectF(text.left(), text.center().y(), text.width(), text.height() / 2),
                       Qt::AlignLeft, index.data(HeldSalesListModel::SubtitleRole).toString());

        // The cross: a pale red disc with a red X.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xFB, 0xE5, 0xE5));
        painter->drawEllipse(cross);
        painter->setPen(QPen(kHeldSaleRed, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Insetting the 30 pixel disc by 10 on each side leaves a 10 pixel square whose diagonals
        // form the X.
        const QRectF x = cross.adjusted(10, 10, -10, -10);
        painter->drawLine(x.topLeft(), x.bottomRight());
        painter->drawLine(x.topRight(), x.bottomLeft());
        // Drawn last, so that the fill and the separator do not cover it.
        if (current) drawFocusRing(*painter, QRectF(row).adjusted(2, 1, -2, -1), 6);
        painter->restore();
    }
};

/// The list: a tap resumes a row, a tap on its cross deletes it; Enter or
/// Space resumes the current row, Delete deletes it; Up and Down move.
class HeldSalesListView : public QListView {
public:
    // Both callbacks are set from outside after construction and may be empty, so each use tests
    // them first.
    std::function<void(int row)> resume;
    std::function<void(int row)> remove;

    explicit HeldSalesListView(QWidget* parent) : QListView(parent) {
        setObjectName(QStringLiteral("heldSalesList"));
        setUniformItemSizes(true);
        // Without tracking, the view would get mouse moves only while a button is down, and the
        // hover colour would not follow the pointer.
        setMouseTracking(true);
        setFrameShape(QFrame::NoFrame);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAttribute(Qt::WA_Hover);
        setStyleSheet(QStringLiteral("QListView { background: white; }"));
    }

    /// The height that shows every row, up to `limit`.
    void fitRows(int limit) {
        // With a limit of 174, two rows give a height of 116, while five rows (290) are cut to 174
        // and scroll. With no rows the list is hidden, which leaves the space to the empty notice.
        const int rows = model() ? model()->rowCount() : 0;
        setFixedHeight(std::min(limit, rows * kHeldSaleRowHeight));
        setVisible(rows > 0);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Looked up before the base class handles the release, so the row is the one under the
        // pointer at that moment.
        const QModelIndex index = indexAt(event->position().toPoint());
        // The base class finishes its own mouse handling first, because the callbacks below may
        // close the sheet or change the rows.
        QListView::mouseReleaseEvent(event);
        if (!index.isValid() || event->button() != Qt::LeftButton) return;
        // visualRect() and the event position are both in viewport coordinates, so the test
        // matches the painted cross in a scrolled list too.
        const bool onCross = heldSaleCrossRect(visualRect(index)).contains(event->position());
        if (onCross) {
            if (remove) remove(index.row());
        } else if (resume) {
            resume(index.row());
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        // -1 means that no row is current; the action keys are then swallowed without effect.
        const int row = currentIndex().isValid() ? currentIndex().row() : -1;
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                if (row >= 0 && resume) resume(row);
                // Returning here keeps the key from the base class, which would otherwise add its
                // own activation or selection.
                return;
            case Qt::Key_Delete:
            case Qt::Key_Backspace:
                if (row >= 0 && remove) remove(row);
                return;
            default:
                // Up and Down get here, and the base class moves the current row.
                QListView::keyPressEvent(event);
        }
    }
};

/// The sheet's content; it follows the visible held sales while it lives.
class HeldSalesSheetBody : public QWidget {
public:
    // The callbacks and model connections are in place before the subscription starts, so a list
    // delivered during listen() already refits the view.
    HeldSalesSheetBody(ProviderContainer& container, V1DialogRoute& route,
                       std::function<void(SaleDocument)> deleteSale, int listLimit)
        : _model(new HeldSalesListModel(this)), _list(new HeldSalesListView(this)) {
        setObjectName(QStringLiteral("heldSalesSheet"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 12);
        column->setSpacing(0);
        auto* title = new QLabel(
            pickText(QStringLiteral("Đơn tạm dừng"), QStringLiteral("Paused invoices"), QStringLiteral("Factures en pause")),
            this);
        title->setObjectName(QStringLiteral("heldSalesTitle"));
        title->setFont(kitFont(17, QFont::Bold));
        title->setStyleSheet(QStringLiteral("color: #1c1c1c; padding: 0 20px 10px 20px;"));
        column->addWidget(title);
        auto* rule = new QFrame(this);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: #dedede;"));
        column->addWidget(rule);
        _empty = new QLabel(pickText(QStringLiteral("Chưa có đơn tạm dừng"), QStringLiteral("No paused invoice yet"),
                                     QStringLiteral("Aucune facture en pause")),
                            this);
        _empty->setObjectName(QStringLiteral("heldSalesEmpty"));
        _empty->setAlignment(Qt::AlignCenter);
        _empty->setFont(kitFont(14));
        _empty->setStyleSheet(QStringLiteral("color: #6b6b6b; padding: 28px;"));
        column->addWidget(_empty);
        _list->setModel(_model);
        _list->setItemDelegate(new HeldSaleRowDelegate(_list));
        column->addWidget(_list);

        // Turns null if the route is destroyed, and a late tap then does nothing.
        QPointer<V1DialogRoute> closing(&route);
        _list->resume = [this, closing](int row) {
            const SaleDocument* sale = _model->saleAt(row);
            // Nothing is resumed here: the sale becomes the result that showHeldSalesSheet() is
            // waiting for.
            if (sale && closing) closing->close(*sale);
        };
        _list->remove = [this, deleteSale](int row) {
            const SaleDocument* sale = _model->saleAt(row);
            // The model is not touched here; the row goes only when the subscription brings a list
            // without it.
            if (sale && deleteSale) deleteSale(*sale);
        };
        const auto refit = [this, listLimit] {
            _list->fitRows(listLimit);
            _empty->setVisible(_model->rowCount() == 0);
            // A model reset drops the current index, so the first row becomes current and Enter or
            // Delete have a target at once. A still valid current row is kept.
            if (_model->rowCount() > 0 && !_list->currentIndex().isValid())
                _list->setCurrentIndex(_model->index(0));
        };
        connect(_model, &QAbstractItemModel::rowsInserted, this, refit);
        connect(_model, &QAbstractItemModel::rowsRemoved, this, refit);
        connect(_model, &QAbstractItemModel::modelReset, this, refit);

        const std::weak_ptr<void> alive = container.aliveToken();
        HeldSalesListModel* model = _model;
        _subscription = container.listen(
            visibleHeldSalesProvider,
            [alive, model](const std::shared_ptr<const std::vector<SaleDocument>>& sales) {
                // A null list leaves the rows as they are; it does not count as an empty list.
                if (alive.lock() && sales) model->setSales(*sales);
            },
            true);
        // Covers the case where no model signal has fired yet: the list is hidden and the empty
        // notice shows.
        refit();
        _list->setFocus();
    }

private:
    HeldSalesListModel* _model;
    HeldSalesListView* _list;
    QLabel* _empty = nullptr;
    // Goes before the model does: members are destroyed first, child objects later by the QWidget
    // destructor.
    Subscription _subscription;
};

}  // namespace

QCoro::Task<void> showHeldSalesSheet(QWidget* context, ProviderContainer& container, SaleScreenHost& host) {
    if (!context) co_return;
    const std::weak_ptr<void> alive = container.aliveToken();
    const std::weak_ptr<const void> life = host.lifeToken();
    // The closures take plain pointers plus the two tokens, since they can run after the container
    // or host is gone; the tokens are tested before either pointer is used.
    ProviderContainer* source = &container;
    SaleScreenHost* onBehalf = &host;
    const std::function<void(SaleDocument)> deleteSale = [alive, life, source, onBehalf](SaleDocument sale) {
        if (!alive.lock() || life.expired()) return;
        const std::shared_ptr<SaleCompletion> completion = source->read(saleCompletionProvider);
        if (!completion) return;
        // The completion may call this much later, so it tests the container's token again for
        // itself.
        const std::function<void()> clearCart = [alive, source] {
            if (alive.lock()) source->read(currentSaleProvider).clear();
        };
        // Left running: it asks, deletes and reports while the sheet stays open.
        completion->deletePausedSale(*onBehalf, sale, clearCart);
    };
    // Three fifths of the window, but at least three rows: a window 900 high allows 540 pixels,
    // one 250 high would allow 150 and gets 174.
    const int listLimit = std::max(3 * kHeldSaleRowHeight, context->window()->height() * 3 / 5);
    const V1DialogBuilder builder = [source, deleteSale, listLimit](V1DialogRoute& route) -> QWidget* {
        return new HeldSalesSheetBody(*source, route, deleteSale, listLimit);
    };
    // Empty when the sheet was closed without choosing a row to resume.
    const std::optional<SaleDocument> picked = co_await showV1Sheet<SaleDocument>(context, builder);
    // The sheet is closed by now; the resume may ask its own questions.
    if (!picked || !alive.lock() || life.expired()) co_return;
    const std::shared_ptr<SaleCompletion> completion = source->read(saleCompletionProvider);
    if (!completion) co_return;
    // Awaited, unlike the deletion, so the returned task ends only after the resume has finished.
    co_await completion->resumePausedSale(host, *picked);
}

}  // namespace vyk
