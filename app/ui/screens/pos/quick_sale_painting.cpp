#include "ui/screens/pos/quick_sale_painting.h"

#include <QPainter>
#include <QPainterPath>

#include "application/sale/quick/quick_catalogue_model.h"
#include "application/sale/quick/quick_customer_model.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/product_tile.h"

namespace vyk {

namespace {

const QColor kQuickYellow = QColor::fromRgb(0xF9, 0xD1, 0x34);

void quickPaintText(QPainter& painter, const QRect& box, const QString& text, const QFont& font, const QColor& color,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, align, QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

void quickPaintPlus(QPainter& painter, const QRect& box, const QColor& color) {
    const int d = std::min(22, std::min(box.width(), box.height()) - 6);
    const QRect circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.drawLine(circle.center().x() - d / 4, circle.center().y(), circle.center().x() + d / 4, circle.center().y());
    painter.drawLine(circle.center().x(), circle.center().y() - d / 4, circle.center().x(), circle.center().y() + d / 4);
}

/// A folder outline centred in `box`.
void quickPaintFolder(QPainter& painter, const QRect& box, const QColor& color) {
    const int w = std::min(48, box.width() - 8), h = w * 3 / 4;
    const QRectF body(box.center().x() - w / 2.0, box.center().y() - h / 2.0 + 4, w, h - 4);
    QPainterPath path;
    path.moveTo(body.left(), body.top());
    path.lineTo(body.left() + w * 0.4, body.top());
    path.lineTo(body.left() + w * 0.5, body.top() + 6);
    path.lineTo(body.right(), body.top() + 6);
    path.lineTo(body.right(), body.bottom());
    path.lineTo(body.left(), body.bottom());
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
}

/// Two heads and shoulders centred in `box`.
void quickPaintPeople(QPainter& painter, const QRect& box, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF c = box.center();
    for (double dx : {-10.0, 10.0}) {
        painter.drawEllipse(QPointF(c.x() + dx, c.y() - 8), 7, 7);
        painter.drawPie(QRectF(c.x() + dx - 12, c.y() + 2, 24, 24), 0, 180 * 16);
    }
}

/// A clipboard mark (a customer's pre-orders) centred in `box`.
void quickPaintClipboard(QPainter& painter, const QRect& box, const QColor& color) {
    const QRectF board(box.center().x() - 8, box.center().y() - 10, 16, 20);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(board, 2, 2);
    painter.drawLine(QPointF(board.left() + 4, board.top() + 7), QPointF(board.right() - 4, board.top() + 7));
    painter.drawLine(QPointF(board.left() + 4, board.top() + 12), QPointF(board.right() - 4, board.top() + 12));
    painter.fillRect(QRectF(board.center().x() - 4, board.top() - 2, 8, 4), color);
}

void quickPaintRowGround(QPainter& painter, const QStyleOptionViewItem& option, int row, bool marked) {
    const QColor ground = marked ? kQuickYellow : (row % 2 ? QColor(0x26, 0x26, 0x26) : QColor(0x1A, 0x1A, 0x1A));
    painter.fillRect(option.rect, ground);
    if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected) {
        painter.setPen(QPen(marked ? Qt::black : kQuickYellow, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
}

void quickPaintFocusRing(QPainter& painter, const QRect& box, bool focused) {
    if (!focused) return;
    painter.setPen(QPen(kQuickYellow, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
}

}  // namespace

QuickProductRowDelegate::QuickProductRowDelegate(std::function<QString()> selectedProductId,
                                                 std::function<std::pair<QString, bool>()> selectedBalance,
                                                 QObject* parent)
    : QStyledItemDelegate(parent), _selected(std::move(selectedProductId)), _balance(std::move(selectedBalance)) {}

QSize QuickProductRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), narrowAt(option.rect.width()) ? 46 : 40);
}

void QuickProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    painter->save();
    const bool marked = _selected && index.data(QuickCatalogueModel::ProductIdRole).toString() == _selected();
    quickPaintRowGround(*painter, option, index.row(), marked);
    const QColor ink = marked ? Qt::black : Qt::white;
    const QColor dim = marked ? QColor(0x33, 0x33, 0x33) : QColor(0xB0, 0xB0, 0xB0);
    const QRect r = option.rect;
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString code = index.data(QuickCatalogueModel::CodeRole).toString();
    const QString price = index.data(QuickCatalogueModel::PriceRole).toString();
    const auto balance = marked && _balance ? _balance() : std::pair<QString, bool>{};
    const QColor balanceInk = balance.second ? QColor(0x9F, 0x3B, 0x19) : dim;
    if (narrowAt(r.width())) {
        const int addW = 48, priceW = 110;
        const QRect text(r.left() + 8, r.top(), r.width() - addW - priceW - 12, r.height());
        quickPaintText(*painter, QRect(text.left(), text.top() + 3, text.width(), 22), name, kitFont(14), ink);
        quickPaintText(*painter, QRect(text.left(), text.top() + 24, text.width(), 18),
                       balance.first.isEmpty() ? code : code + QStringLiteral("  ·  ") + balance.first, kitFont(11),
                       balance.second ? balanceInk : dim);
        quickPaintText(*painter, QRect(r.right() - addW - priceW, r.top(), priceW - 6, r.height()), price,
                       kitFont(14, QFont::DemiBold), ink, Qt::AlignRight | Qt::AlignVCenter);
        quickPaintPlus(*painter, QRect(r.right() - addW, r.top(), addW, r.height()), marked ? Qt::black : kQuickYellow);
    } else {
        const int codeW = 180, priceW = 160, addW = 60, gapW = 90;
        quickPaintText(*painter, QRect(r.left() + 8, r.top(), codeW - 8, r.height()), code,
                       kitFont(14, QFont::DemiBold), ink);
        const int nameW = r.width() - codeW - priceW - addW - gapW;
        quickPaintText(*painter, QRect(r.left() + codeW, r.top(), nameW, r.height()), name, kitFont(14), ink);
        if (!balance.first.isEmpty())
            quickPaintText(*painter, QRect(r.left() + codeW + nameW, r.top(), gapW - 4, r.height()), balance.first,
                           kitFont(11), balanceInk, Qt::AlignRight | Qt::AlignVCenter);
        quickPaintText(*painter, QRect(r.right() - addW - priceW, r.top(), priceW - 8, r.height()), price,
                       kitFont(14, QFont::DemiBold), ink, Qt::AlignRight | Qt::AlignVCenter);
        quickPaintPlus(*painter, QRect(r.right() - addW, r.top(), addW, r.height()), marked ? Qt::black : kQuickYellow);
    }
    painter->restore();
}

QSize QuickCustomerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), option.rect.width() < 710 ? 46 : 40);
}

void QuickCustomerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    painter->save();
    quickPaintRowGround(*painter, option, index.row(), false);
    const QRect r = option.rect;
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString phone = index.data(QuickCustomerModel::PhoneRole).toString();
    const QString group = index.data(QuickCustomerModel::GroupRole).toString();
    const QString address = index.data(QuickCustomerModel::AddressRole).toString();
    const QColor dim(0xB0, 0xB0, 0xB0);
    if (r.width() < 710) {
        const int buttons = 96;
        const bool groupShown = r.width() >= 420;
        const int groupW = groupShown ? 140 : 0;
        const QRect text(r.left() + 8, r.top(), r.width() - buttons - groupW - 12, r.height());
        quickPaintText(*painter, QRect(text.left(), text.top() + 3, text.width(), 22), name, kitFont(14), Qt::white);
        if (!phone.isEmpty())
            quickPaintText(*painter, QRect(text.left(), text.top() + 24, text.width(), 18), phone, kitFont(11), dim);
        if (groupShown) {
            const QRect g(r.right() - buttons - groupW, r.top(), groupW - 4, r.height());
            quickPaintText(*painter, QRect(g.left(), g.top() + 3, g.width(), 22), group, kitFont(13), Qt::white);
            quickPaintText(*painter, QRect(g.left(), g.top() + 24, g.width(), 18), address, kitFont(11), dim);
        }
        quickPaintClipboard(*painter, QRect(r.right() - buttons, r.top(), 48, r.height()), kQuickYellow);
        quickPaintPlus(*painter, QRect(r.right() - 48, r.top(), 48, r.height()), kQuickYellow);
    } else {
        const int buttons = 120, groupW = 150, phoneW = 100, addressW = 190;
        const int nameW = r.width() - buttons - groupW - phoneW - addressW - 8;
        int x = r.left() + 8;
        quickPaintText(*painter, QRect(x, r.top(), nameW - 4, r.height()), name, kitFont(14), Qt::white);
        x += nameW;
        quickPaintText(*painter, QRect(x, r.top(), groupW - 4, r.height()), group, kitFont(13), Qt::white);
        x += groupW;
        quickPaintText(*painter, QRect(x, r.top(), phoneW - 4, r.height()), phone, kitFont(13), Qt::white);
        x += phoneW;
        quickPaintText(*painter, QRect(x, r.top(), addressW - 4, r.height()), address, kitFont(13), dim);
        quickPaintClipboard(*painter, QRect(r.right() - buttons, r.top(), 60, r.height()), kQuickYellow);
        quickPaintPlus(*painter, QRect(r.right() - 60, r.top(), 60, r.height()), kQuickYellow);
    }
    painter->restore();
}

QuickListHeader::QuickListHeader(bool customers, QWidget* parent) : QWidget(parent), _customers(customers) {
    setFixedHeight(28);
}

void QuickListHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x33, 0x33, 0x33));
    const QFont font = kitFont(13, QFont::DemiBold);
    const QColor ink(0xE0, 0xE0, 0xE0);
    // The list's scroll bar takes the right edge of the rows.
    const QRect r = rect().adjusted(0, 0, -14, 0);
    const auto title = [&](int x, int w, const char* vi, const char* en, const char* fr,
                           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        quickPaintText(painter, QRect(x, r.top(), w, r.height()),
                       appL10n().pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr)), font, ink,
                       align);
    };
    if (_customers) {
        if (r.width() < 710) {
            const int groupW = r.width() >= 420 ? 140 : 0;
            title(r.left() + 8, r.width() - 96 - groupW - 12, "Tên", "Name", "Nom");
            if (groupW) title(r.right() - 96 - groupW, groupW, "Nhóm", "Group", "Groupe");
        } else {
            const int nameW = r.width() - 120 - 150 - 100 - 190 - 8;
            int x = r.left() + 8;
            title(x, nameW, "Tên", "Name", "Nom");
            title(x += nameW, 150, "Nhóm", "Group", "Groupe");
            title(x += 150, 100, "Di động", "Mobile", "Mobile");
            title(x + 100, 190, "Địa chỉ", "Address", "Adresse");
        }
        return;
    }
    if (r.width() < 710) {
        title(r.left() + 8, r.width() - 48 - 110 - 12, "Tên sản phẩm", "Product name", "Nom du produit");
        title(r.right() - 48 - 110, 104, "Giá", "Price", "Prix", Qt::AlignRight | Qt::AlignVCenter);
    } else {
        title(r.left() + 8, 172, "Mã sản phẩm", "Product code", "Code produit");
        title(r.left() + 180, r.width() - 180 - 160 - 60 - 90, "Tên sản phẩm", "Product name", "Nom du produit");
        title(r.right() - 60 - 160, 152, "Giá", "Price", "Prix", Qt::AlignRight | Qt::AlignVCenter);
    }
}

void paintQuickCatalogueTile(QPainter& painter, const QRect& box, const QuickCatalogueModel& model, int row,
                             bool current, bool focused, double textScale) {
    const QModelIndex index = model.index(row);
    const QString name = index.data(Qt::DisplayRole).toString();
    if (index.data(QuickCatalogueModel::FolderRole).toBool()) {
        QLinearGradient ground(box.topLeft(), box.bottomLeft());
        ground.setColorAt(0, QColor(0x5A, 0x4A, 0x10));
        ground.setColorAt(1, QColor(0x2A, 0x2A, 0x2A));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(box, 8, 8);
        quickPaintFolder(painter, QRect(box.left(), box.top() + 10, box.width(), box.height() / 2), kQuickYellow);
        painter.setFont(kitFont(13, QFont::DemiBold));
        painter.setPen(Qt::white);
        painter.drawText(box.adjusted(6, box.height() / 2, -6, -6), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         name.toUpper());
    } else {
        const int nameRow = 44;
        const QRectF picture(box.left(), box.top(), box.width(), box.height() - nameRow);
        paintProductTile(painter, picture, index.data(QuickCatalogueModel::ImageRole).toString(),
                         index.data(QuickCatalogueModel::PriceRole).toString(), textScale);
        paintProductTileName(painter, QRectF(box.left(), box.bottom() - nameRow, box.width(), nameRow), name,
                             textScale);
    }
    if (current && !focused) return;
    quickPaintFocusRing(painter, box, focused);
}

void paintQuickCustomerTile(QPainter& painter, const QRect& box, const QuickCustomerModel& model, int row,
                            bool, bool focused) {
    const QModelIndex index = model.index(row);
    painter.setPen(Qt::NoPen);
    if (model.isFolder(row)) {
        QLinearGradient ground(box.topLeft(), box.bottomLeft());
        ground.setColorAt(0, QColor(0xE0, 0xE0, 0xE0));
        ground.setColorAt(1, QColor(0x80, 0x80, 0x80));
        painter.setBrush(ground);
        painter.drawRoundedRect(box, 8, 8);
        quickPaintPeople(painter, QRect(box.left(), box.top() + 8, box.width(), 56), QColor(0x30, 0x30, 0x30));
        painter.setFont(kitFont(13, QFont::DemiBold));
        painter.setPen(Qt::black);
        painter.drawText(box.adjusted(6, 66, -6, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         model.groupName(row).toUpper());
    } else {
        painter.setBrush(QColor(0x2A, 0x2A, 0x2A));
        painter.drawRoundedRect(box, 8, 8);
        const QRect inner = box.adjusted(8, 8, -8, -8);
        quickPaintText(painter, QRect(inner.left(), inner.top(), inner.width(), 24),
                       index.data(Qt::DisplayRole).toString(), kitFont(14, QFont::DemiBold), Qt::white);
        quickPaintText(painter, QRect(inner.left(), inner.top() + 28, inner.width(), 20),
                       index.data(QuickCustomerModel::PhoneRole).toString(), kitFont(12), QColor(0xC0, 0xC0, 0xC0));
        quickPaintText(painter, QRect(inner.left(), inner.bottom() - 20, inner.width(), 20), model.groupName(row),
                       kitFont(12), kQuickYellow);
    }
    quickPaintFocusRing(painter, box, focused);
}

}  // namespace vyk
