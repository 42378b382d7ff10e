/*
 * Lays out and paints the rows, column titles and tiles of the quick sale lists. Geometry
 * functions split a row rectangle into parts, and the delegates then paint ground, texts, marks
 * and the keyboard ring in that order. The header repeats the same widths so that its titles stand
 * over the columns. State such as the marked product or the focused part is not stored here but
 * asked for through callbacks during painting, so a change shows only at the next repaint. Rows
 * and header share one breakpoint of 710, which has to stay the same throughout.
 */
#include "ui/screens/pos/quick_sale_painting.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QPainterPath>

#include "application/sale/quick/quick_catalogue_model.h"
#include "application/sale/quick/quick_customer_model.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/category_folder_tile.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/product_tile.h"

namespace vyk {

namespace {

const QColor kQuickYellow = QColor::fromRgb(0xF9, 0xD1, 0x34);

// Draws a single line, cut with an ellipsis at the box's width. The metrics come from the same
// font that is drawn, or the cut would fall in the wrong place. The painter keeps the new font and
// pen afterwards.
void quickPaintText(QPainter& painter, const QRect& box, const QString& text, const QFont& font, const QColor& color,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, align, QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

void quickPaintPlus(QPainter& painter, const QRect& box, const QColor& color) {
    // The circle is 22 across unless the shorter side less 6 is smaller: a box 48 by 46 gives 22,
    // one only 20 high gives 14. Each arm of the plus is a quarter of that in whole pixels, so 5
    // for 22.
    const int d = std::min(22, std::min(box.width(), box.height()) - 6);
    const QRect circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.drawLine(circle.center().x() - d / 4, circle.center().y(), circle.center().x() + d / 4, circle.center().y());
    painter.drawLine(circle.center().x(), circle.center().y() - d / 4, circle.center().x(), circle.center().y() + d / 4);
}

/// Two heads and shoulders centred in `box`.
void quickPaintPeople(QPainter& painter, const QRect& box, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF c = box.center();
    for (double dx : {-10.0, 10.0}) {
        painter.drawEllipse(QPointF(c.x() + dx, c.y() - 8), 7, 7);
        // Pie angles count in sixteenths of a degree, so this is the upper half of the ellipse:
        // shoulders ending 14 below the centre, while the heads reach 15 above it.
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
    // The clip straddles the board's top edge, 2 above and 2 below, and is painted last to cover
    // the outline there.
    painter.fillRect(QRectF(board.center().x() - 4, board.top() - 2, 8, 4), color);
}

/// A pencil (a product's edit button) centred in `box`.
void quickPaintPencil(QPainter& painter, const QRect& box, const QColor& color) {
    const QPointF c = box.center();
    // The turned coordinate system must be undone at the end, or whatever is painted next would
    // come out shifted and slanted.
    painter.save();
    painter.translate(c);
    // The pencil is drawn lying flat with its tip to the right; a negative angle turns it
    // anticlockwise, so the tip points up and to the right.
    painter.rotate(-45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRect(QRectF(-9, -3, 14, 6));
    QPainterPath tip;
    tip.moveTo(5, -3);
    tip.lineTo(10, 0);
    tip.lineTo(5, 3);
    tip.closeSubpath();
    painter.drawPath(tip);
    painter.drawRect(QRectF(-12, -3, 2, 6));
    painter.restore();
}

/// The ring around the row button the keyboard is on.
void quickPaintPartRing(QPainter& painter, const QRect& box, const QColor& color) {
    painter.setPen(QPen(color, 2.5));
    painter.setBrush(Qt::NoBrush);
    // The ring is square whatever the button's shape: a part 60 by 40 gets a side of 34, which
    // leaves room around the plus mark of 22.
    const int side = std::min(box.width(), box.height()) - 6;
    painter.drawRoundedRect(QRectF(box.center().x() - side / 2.0 + 0.5, box.center().y() - side / 2.0 + 0.5, side,
                                   side),
                            6, 6);
}

// The marked colour wins over the alternating shades. A selected row keeps its frame even without
// the focus, and the frame turns black on a marked row because yellow would vanish on yellow.
void quickPaintRowGround(QPainter& painter, const QStyleOptionViewItem& option, int row, bool marked) {
    const QColor ground = marked ? kQuickYellow : (row % 2 ? QColor(0x26, 0x26, 0x26) : QColor(0x1A, 0x1A, 0x1A));
    painter.fillRect(option.rect, ground);
    if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected) {
        painter.setPen(QPen(marked ? Qt::black : kQuickYellow, 2));
        painter.setBrush(Qt::NoBrush);
        // Moving in by 1, half the pen's width, keeps the whole frame inside the row, so it does
        // not spill onto the neighbouring rows.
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

// Places the fixed parts from both edges and gives the name what is left. Painting, the tooltip's
// hit test and the wide header all use this result, so a width changed here moves them together.
QuickProductColumns quickProductColumns(const QRect& r, bool editShown) {
    QuickProductColumns c;
    c.narrow = QuickProductRowDelegate::narrowAt(r.width());
    if (c.narrow) {
        const int addW = 48, priceW = 110;
        // QRect::right() is the last pixel inside, hence the + 1. In a row 400 wide starting at 0,
        // add starts at 352, price at 242, and the name runs from 8 for 230 pixels. The edit, code
        // and balance rectangles stay empty.
        c.add = QRect(r.right() - addW + 1, r.top(), addW, r.height());
        c.price = QRect(c.add.left() - priceW, r.top(), priceW, r.height());
        c.name = QRect(r.left() + 8, r.top(), c.price.left() - r.left() - 12, r.height());
        return c;
    }
    // A hidden edit button gets width 0, which makes its rectangle empty: nothing is painted there
    // and no point hits it. In a row 1000 wide starting at 0 with the button shown, code starts at
    // 60, name at 240, balance at 690, price at 780 and add at 940. Without it the name gains 60.
    const int editW = editShown ? 60 : 0, codeW = 180, priceW = 160, addW = 60, balanceW = 90;
    c.edit = QRect(r.left(), r.top(), editW, r.height());
    c.code = QRect(r.left() + editW, r.top(), codeW, r.height());
    c.add = QRect(r.right() - addW + 1, r.top(), addW, r.height());
    c.price = QRect(c.add.left() - priceW, r.top(), priceW, r.height());
    c.balance = QRect(c.price.left() - balanceW, r.top(), balanceW, r.height());
    c.name = QRect(c.code.right() + 1, r.top(), c.balance.left() - c.code.right() - 1, r.height());
    return c;
}

// Each callback may be left empty, as it is tested before it is called. Whatever the callbacks
// capture must live as long as the delegate.
QuickProductRowDelegate::QuickProductRowDelegate(Sources sources, QObject* parent)
    : QStyledItemDelegate(parent), _sources(std::move(sources)) {}

QSize QuickProductRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The narrow height of 46 holds two text lines, the second of which ends 42 below the top.
    return QSize(option.rect.width(), narrowAt(option.rect.width()) ? 46 : 40);
}

// Answers only for a tooltip over a visible edit button and leaves the rest to the base class.
// Narrow rows fall through as well, since their edit rectangle is empty. The rectangle passed to
// showText makes the tip go away once the mouse leaves the button.
bool QuickProductRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    const bool editShown = _sources.editShown && _sources.editShown();
    if (event && event->type() == QEvent::ToolTip && editShown &&
        quickProductColumns(option.rect, editShown).edit.contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
                           appL10n().pick(QStringLiteral("Sửa sản phẩm"), QStringLiteral("Edit product"),
                                          QStringLiteral("Modifier le produit")),
                           view ? view->viewport() : nullptr, quickProductColumns(option.rect, editShown).edit);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void QuickProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // The helpers leave their own pen, brush and font behind, and the view goes on to paint other
    // rows with this painter.
    painter->save();
    const bool marked = _sources.selectedProductId &&
                        index.data(QuickCatalogueModel::ProductIdRole).toString() == _sources.selectedProductId();
    quickPaintRowGround(*painter, option, index.row(), marked);
    const QColor ink = marked ? Qt::black : Qt::white;
    const QColor dim = marked ? QColor(0x33, 0x33, 0x33) : QColor(0xB0, 0xB0, 0xB0);
    const QColor mark = marked ? Qt::black : kQuickYellow;
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString code = index.data(QuickCatalogueModel::CodeRole).toString();
    const QString price = index.data(QuickCatalogueModel::PriceRole).toString();
    // Only the marked row asks for a balance. The others get an empty text and false, so their
    // balance column stays blank.
    const auto balance = marked && _sources.selectedBalance ? _sources.selectedBalance() : std::pair<QString, bool>{};
    const QColor balanceInk = balance.second ? QColor(0x9F, 0x3B, 0x19) : dim;
    const QuickProductColumns c = quickProductColumns(option.rect, _sources.editShown && _sources.editShown());
    if (c.narrow) {
        const QRect text = c.name;
        quickPaintText(*painter, QRect(text.left(), text.top() + 3, text.width(), 22), name, kitFont(14), ink);
        // The second line joins code and balance, and takes the warning colour as a whole when the
        // stock is used up.
        quickPaintText(*painter, QRect(text.left(), text.top() + 24, text.width(), 18),
                       balance.first.isEmpty() ? code : code + QStringLiteral("  ·  ") + balance.first, kitFont(11),
                       balance.second ? balanceInk : dim);
        quickPaintText(*painter, c.price.adjusted(0, 0, -6, 0), price, kitFont(14, QFont::DemiBold), ink,
                       Qt::AlignRight | Qt::AlignVCenter);
    } else {
        if (!c.edit.isEmpty()) quickPaintPencil(*painter, c.edit, mark);
        quickPaintText(*painter, c.code.adjusted(8, 0, 0, 0), code, kitFont(14, QFont::DemiBold), ink);
        quickPaintText(*painter, c.name, name, kitFont(14), ink);
        if (!balance.first.isEmpty())
            quickPaintText(*painter, c.balance.adjusted(0, 0, -4, 0), balance.first, kitFont(11), balanceInk,
                           Qt::AlignRight | Qt::AlignVCenter);
        quickPaintText(*painter, c.price.adjusted(0, 0, -8, 0), price, kitFont(14, QFont::DemiBold), ink,
                       Qt::AlignRight | Qt::AlignVCenter);
    }
    quickPaintPlus(*painter, c.add, mark);
    // Part 0 draws no ring, because the frame around the row already shows where the keyboard is.
    // A negative part is ignored while the edit button is not there.
    if (option.state & QStyle::State_HasFocus && _sources.focusedPart) {
        const int part = _sources.focusedPart();
        if (part < 0 && !c.edit.isEmpty()) quickPaintPartRing(*painter, c.edit, mark);
        if (part > 0) quickPaintPartRing(*painter, c.add, mark);
    }
    painter->restore();
}

// The two marks share the right edge: in a row 500 wide starting at 0, each is 48 wide, at 404 and
// 452. Together they take 96 or 120, the amounts that the customer row and its header subtract as
// literals, so these must change together.
QuickCustomerButtons quickCustomerButtons(const QRect& r) {
    const int w = r.width() < 710 ? 48 : 60;
    return QuickCustomerButtons{.preOrders = QRect(r.right() - 2 * w + 1, r.top(), w, r.height()),
                                .pick = QRect(r.right() - w + 1, r.top(), w, r.height())};
}

QuickCustomerRowDelegate::QuickCustomerRowDelegate(std::function<int()> focusedPart, QObject* parent)
    : QStyledItemDelegate(parent), _focusedPart(std::move(focusedPart)) {}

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
        // Below 420 the group and address are dropped to keep the name readable: at 419 the text
        // gets 311 pixels, while at 420 it shares the row with the group and gets 172.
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
    } else {
        const int buttons = 120, groupW = 150, phoneW = 100, addressW = 190;
        // The name takes what the fixed columns leave: 432 in a row of 1000, but only 142 at 710.
        // Starting from 0, the group is then at 440, phone at 590, address at 690 and the buttons
        // at 880 in the wider row. Each text stops 4 short of the next column.
        const int nameW = r.width() - buttons - groupW - phoneW - addressW - 8;
        int x = r.left() + 8;
        quickPaintText(*painter, QRect(x, r.top(), nameW - 4, r.height()), name, kitFont(14), Qt::white);
        x += nameW;
        quickPaintText(*painter, QRect(x, r.top(), groupW - 4, r.height()), group, kitFont(13), Qt::white);
        x += groupW;
        quickPaintText(*painter, QRect(x, r.top(), phoneW - 4, r.height()), phone, kitFont(13), Qt::white);
        x += phoneW;
        quickPaintText(*painter, QRect(x, r.top(), addressW - 4, r.height()), address, kitFont(13), dim);
    }
    const QuickCustomerButtons marks = quickCustomerButtons(r);
    quickPaintClipboard(*painter, marks.preOrders, kQuickYellow);
    quickPaintPlus(*painter, marks.pick, kQuickYellow);
    // Part 1 rings the pre-orders mark, 2 or more the pick mark, and lower values neither.
    if (option.state & QStyle::State_HasFocus && _focusedPart) {
        const int part = _focusedPart();
        if (part == 1) quickPaintPartRing(*painter, marks.preOrders, kQuickYellow);
        if (part >= 2) quickPaintPartRing(*painter, marks.pick, kQuickYellow);
    }
    painter->restore();
}

QuickListHeader::QuickListHeader(bool customers, std::function<bool()> editShown, QWidget* parent)
    : QWidget(parent), _customers(customers), _editShown(std::move(editShown)) {
    setFixedHeight(28);
}

// The breakpoint is tested after the scroll bar's 14 pixels are taken off, as the rows are that
// much narrower: a header 723 wide counts as 709 and uses the narrow titles.
void QuickListHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x33, 0x33, 0x33));
    const QFont font = kitFont(13, QFont::DemiBold);
    const QColor ink(0xE0, 0xE0, 0xE0);
    // The list's scroll bar takes the right edge of the rows.
    const QRect r = rect().adjusted(0, 0, -14, 0);
    // The titles are chosen on each paint, so they follow the language at the next repaint. They
    // are decoded as UTF-8 because the Vietnamese ones hold characters outside ASCII.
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
            // These literals repeat the column widths of the customer row's paint; a width changed
            // in one place only would push the titles off their columns.
            const int nameW = r.width() - 120 - 150 - 100 - 190 - 8;
            int x = r.left() + 8;
            title(x, nameW, "Tên", "Name", "Nom");
            // The addition inside the argument also moves `x` on for the next title, so the order
            // of these calls matters.
            title(x += nameW, 150, "Nhóm", "Group", "Groupe");
            title(x += 150, 100, "Di động", "Mobile", "Mobile");
            title(x + 100, 190, "Địa chỉ", "Address", "Adresse");
        }
        return;
    }
    if (r.width() < 710) {
        // Repeats the narrow product columns by hand: 48 for add, 110 for price and 12 of spacing.
        // The price title is 104 wide because the row keeps 6 free to the right of its price.
        title(r.left() + 8, r.width() - 48 - 110 - 12, "Tên sản phẩm", "Product name", "Nom du produit");
        title(r.right() - 48 - 110, 104, "Giá", "Price", "Prix", Qt::AlignRight | Qt::AlignVCenter);
    } else {
        // The wide layout asks for the rows' own columns, so the titles shift with the edit
        // button. Edit, balance and add get no title.
        const QuickProductColumns c = quickProductColumns(r, _editShown && _editShown());
        title(c.code.left() + 8, c.code.width() - 8, "Mã sản phẩm", "Product code", "Code produit");
        title(c.name.left(), c.name.width(), "Tên sản phẩm", "Product name", "Nom du produit");
        title(c.price.left(), c.price.width() - 8, "Giá", "Price", "Prix", Qt::AlignRight | Qt::AlignVCenter);
    }
}

void paintQuickCatalogueTile(QPainter& painter, const QRect& box, const QuickCatalogueModel& model, int row,
                             bool current, bool focused, double textScale) {
    const QModelIndex index = model.index(row);
    const QString name = index.data(Qt::DisplayRole).toString();
    if (index.data(QuickCatalogueModel::FolderRole).toBool()) {
        // The folder tile the sale screens share: two lines at most, then an ellipsis.
        paintCategoryFolderTile(painter, QRectF(box), name, current && focused);
    } else {
        // The name takes 44 at the bottom and the picture the rest, so a tile 134 high leaves 90
        // for the picture.
        const int nameRow = 44;
        const QRectF picture(box.left(), box.top(), box.width(), box.height() - nameRow);
        paintProductTile(painter, picture, index.data(QuickCatalogueModel::ImageRole).toString(),
                         index.data(QuickCatalogueModel::PriceRole).toString(), textScale);
        paintProductTileName(painter, QRectF(box.left(), box.bottom() - nameRow, box.width(), nameRow), name,
                             textScale);
    }
    if (current && !focused) return;
    // Painted last so that the ring lies over the picture and the name.
    quickPaintFocusRing(painter, box, focused);
}

// Shows the focus but not the current tile, whose flag is ignored. The painter's state is not
// restored, so the caller must set its own pen, brush and font afterwards.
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
        // The figures sit in a strip from 8 to 64 below the top, and the group's name starts at
        // 66, just clear of them.
        quickPaintPeople(painter, QRect(box.left(), box.top() + 8, box.width(), 56), QColor(0x30, 0x30, 0x30));
        painter.setFont(kitFont(13, QFont::DemiBold));
        painter.setPen(Qt::black);
        // A long group name wraps onto further lines here instead of being cut with an ellipsis.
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
        // Anchored to the bottom, unlike name and phone, so extra height in the tile opens up
        // between the phone and the group.
        quickPaintText(painter, QRect(inner.left(), inner.bottom() - 20, inner.width(), 20), model.groupName(row),
                       kitFont(12), kQuickYellow);
    }
    quickPaintFocusRing(painter, box, focused);
}

}  // namespace vyk
