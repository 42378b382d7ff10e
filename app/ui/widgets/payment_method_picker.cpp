/*
 * Shows a row of picture tiles in a dialog and completes with the one chosen.
 * showPaymentMethodPicker() turns the methods into tiles, showPayTilePicker() closes its route
 * with the index of the clicked tile, and that index is mapped back to a method, so tiles and
 * methods must keep the same order. Arrow keys take a path of their own: a tile ignores them, and
 * the row around it moves the focus.
 */
#include "ui/widgets/payment_method_picker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include "application/pay/dialogs/payment_choice.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {
constexpr int kPayTilePicture = 75;
constexpr int kPayTileWidth = 104;
constexpr int kPayTileHeight = 118;

// The row of tiles: Left/Right (and Up/Down) move the focus among them.
class PayTileRow : public QWidget {
public:
    explicit PayTileRow(QWidget* parent = nullptr) : QWidget(parent) {}

    // Returns false, leaving the key unused, when it is not an arrow or when the focus is not on a
    // tile of this row.
    bool moveFocus(QKeyEvent* event) {
        const int step = (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)  ? 1
                         : (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) ? -1
                                                                                         : 0;
        if (step == 0) return false;
        const auto tiles = findChildren<PayTile*>(Qt::FindDirectChildrenOnly);
        // If the focused widget is not a PayTile the cast gives null, which is not in the list, so
        // the index is -1.
        const int at = int(tiles.indexOf(qobject_cast<PayTile*>(QApplication::focusWidget())));
        if (at < 0 || tiles.isEmpty()) return false;
        // Moves in a ring. The size is added because % keeps a negative sign in C++: with three
        // tiles, Left from tile 0 gives (0 - 1 + 3) % 3 = 2, and Right from tile 2 gives (2 + 1 +
        // 3) % 3 = 0.
        tiles[(at + step + int(tiles.size())) % int(tiles.size())]->setFocus(Qt::TabFocusReason);
        return true;
    }

protected:
    bool event(QEvent* event) override {
        // Arrow keys the focused tile left alone come here.
        if (event->type() == QEvent::KeyPress && moveFocus(static_cast<QKeyEvent*>(event))) return true;
        return QWidget::event(event);
    }
};
}  // namespace

PayTile::PayTile(PayTileChoice choice, QWidget* parent) : KitAbstractButton(parent), _choice(std::move(choice)) {
    setAttribute(Qt::WA_Hover);
    // Reads the label from _choice, since the parameter has been moved from by now.
    setText(_choice.label);
    setFixedSize(sizeHint());
}

QSize PayTile::sizeHint() const {
    return QSize(kPayTileWidth, kPayTileHeight);
}

void PayTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(_hovered || isDown() ? 0xFF9A9A9A : 0xFF4B4B4B), 1));
    painter.setBrush(QColor::fromRgba(isDown() ? 0xFF1A1A1A : (_hovered ? 0xFF353535 : 0xFF2A2A2A)));
    painter.drawRoundedRect(box, 4, 4);
    // Centres the picture in the 104 px tile: x is (104 - 75) / 2 = 14.5. It spans y 8 to 83, so
    // the caption below runs from 89 to 109 and fits in the height of 118.
    const QRectF picture((width() - kPayTilePicture) / 2.0, 8, kPayTilePicture, kPayTilePicture);
    if (!_choice.iconAsset.isEmpty()) {
        painter.drawPixmap(picture.topLeft(),
                           kitIcon(_choice.iconAsset, QSize(kPayTilePicture, kPayTilePicture), devicePixelRatioF()));
    } else {
        // Without a picture a circle with a diagonal stroke stands in. The inset of 18 on each
        // side leaves 75 - 36 = 39 px for it.
        painter.setPen(QPen(QColor::fromRgba(0xFFBDBDBD), 3));
        painter.drawEllipse(picture.adjusted(18, 18, -18, -18));
        painter.drawLine(picture.adjusted(18, 18, -18, -18).bottomLeft(), picture.adjusted(18, 18, -18, -18).topRight());
    }
    if (_choice.framed) {
        painter.setPen(QPen(QColor(0xF5, 0xDE, 0xB3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(picture);
    }
    // A long method name (French "Carte prépayée") is drawn a little smaller
    // before it is cut.
    const QRectF caption(4, picture.bottom() + 6, width() - 8, 20);
    painter.setFont(kitFontToFit(_choice.label, caption.width(), 13, 10, QFont::Medium));
    painter.setPen(Qt::white);
    drawElidedText(painter, caption, Qt::AlignHCenter, _choice.label);
    if (hasFocus()) drawFocusRing(painter, QRectF(rect()), 4);
}

void PayTile::keyPressEvent(QKeyEvent* event) {
    // Arrows belong to the row, which moves among the tiles only.
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // An ignored key event goes on to the parent, where PayTileRow::event() takes it. The
            // base button has arrow handling of its own, which could carry the focus out of the
            // row.
            event->ignore();
            return;
        default:
            KitAbstractButton::keyPressEvent(event);
    }
}

void PayTile::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    KitAbstractButton::enterEvent(event);
}

void PayTile::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    KitAbstractButton::leaveEvent(event);
}

QCoro::Task<std::optional<int>> showPayTilePicker(QWidget* context, QString title, QList<PayTileChoice> tiles) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        // The click handlers run long after this builder has returned, so they hold a guarded
        // pointer by value instead of the reference.
        QPointer<V1DialogRoute> r(&route);
        auto* row = new PayTileRow;
        row->setObjectName(QStringLiteral("payTileRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(10);
        for (int i = 0; i < tiles.size(); ++i) {
            auto* tile = new PayTile(tiles[i], row);
            tile->setObjectName(QStringLiteral("payTile%1").arg(i));
            // The first tile in the list starts with the focus, so the order given by the caller
            // decides what Enter picks at once.
            if (i == 0) tile->setProperty("v1Autofocus", true);
            QObject::connect(tile, &QAbstractButton::clicked, row, [r, i] {
                if (r) r->close(i);
            });
            layout->addWidget(tile);
        }
        return makeV1AlertDialog(route, V1AlertOptions{.title = title, .content = row});
    };
    co_return co_await showV1Dialog<int>(context, build);
}

QString paymentMethodIconAsset(PaymentMethod method) {
    switch (method) {
        case PaymentMethod::cash:
            return kPayByCashIconAsset;
        case PaymentMethod::loan:
            return kPayByLoanIconAsset;
        case PaymentMethod::prepaid:
            return kPayByPrepaidIconAsset;
        case PaymentMethod::bank:
            return kPayByBankIconAsset;
    }
    // Reached only by a value outside the enum; the empty name makes PayTile draw its circle
    // instead of a picture.
    return {};
}

QCoro::Task<std::optional<PaymentMethod>> showPaymentMethodPicker(QWidget* context, QList<PaymentMethod> methods) {
    QList<PayTileChoice> tiles;
    for (PaymentMethod method : methods)
        tiles << PayTileChoice{paymentMethodIconAsset(method), PaymentChoice::methodLabel(method),
                               method == PaymentMethod::cash || method == PaymentMethod::loan};
    const QString title = PaymentChoice::pickerTitle();
    const std::optional<int> picked = co_await showPayTilePicker(context, title, tiles);
    // Covers a closed dialog and guards the lookup: with two methods, 0 and 1 are accepted and
    // anything else gives nothing.
    if (!picked || *picked < 0 || *picked >= methods.size()) co_return std::nullopt;
    co_return methods[*picked];
}

}  // namespace vyk
