#include "ui/widgets/kit_browse_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace vyk {

namespace {

const QColor kBrowseIconInk(0xEE, 0xEE, 0xEE);

QPen browseIconPen(const QRectF& box, qreal widthShare = 14) {
    return QPen(kBrowseIconInk, qMax<qreal>(1.5, box.width() / widthShare), Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin);
}

// A round table top seen from the side with two legs, and a chair back.
void drawBrowseTable(QPainter& p, const QRectF& b) {
    const qreal w = b.width();
    p.setPen(browseIconPen(b, 11));
    p.drawLine(QPointF(b.left() + w * 0.15, b.top() + w * 0.4), QPointF(b.right() - w * 0.15, b.top() + w * 0.4));
    p.drawLine(QPointF(b.left() + w * 0.3, b.top() + w * 0.4), QPointF(b.left() + w * 0.25, b.bottom() - w * 0.15));
    p.drawLine(QPointF(b.right() - w * 0.3, b.top() + w * 0.4), QPointF(b.right() - w * 0.25, b.bottom() - w * 0.15));
    p.drawLine(QPointF(b.left() + w * 0.4, b.top() + w * 0.25), QPointF(b.right() - w * 0.4, b.top() + w * 0.25));
}

// A bowl with steam.
void drawBrowseProduct(QPainter& p, const QRectF& b) {
    const qreal w = b.width();
    p.setPen(browseIconPen(b, 12));
    QPainterPath bowl;
    bowl.moveTo(b.left() + w * 0.12, b.top() + w * 0.5);
    bowl.lineTo(b.right() - w * 0.12, b.top() + w * 0.5);
    bowl.cubicTo(b.right() - w * 0.14, b.top() + w * 0.8, b.left() + w * 0.14, b.top() + w * 0.8, b.left() + w * 0.12,
                 b.top() + w * 0.5);
    p.drawPath(bowl);
    for (qreal x : {0.38, 0.5, 0.62}) {
        QPainterPath steam;
        steam.moveTo(b.left() + w * x, b.top() + w * 0.4);
        steam.cubicTo(b.left() + w * (x - 0.06), b.top() + w * 0.3, b.left() + w * (x + 0.06), b.top() + w * 0.25,
                      b.left() + w * x, b.top() + w * 0.15);
        p.drawPath(steam);
    }
}

void drawBrowsePerson(QPainter& p, const QRectF& b, bool plus) {
    const qreal w = b.width();
    p.setPen(browseIconPen(b, 12));
    p.setBrush(Qt::NoBrush);
    const qreal cx = plus ? b.left() + w * 0.42 : b.center().x();
    p.drawEllipse(QPointF(cx, b.top() + w * 0.34), w * 0.15, w * 0.15);
    QPainterPath body;
    body.moveTo(cx - w * 0.28, b.bottom() - w * 0.14);
    body.cubicTo(cx - w * 0.28, b.top() + w * 0.55, cx + w * 0.28, b.top() + w * 0.55, cx + w * 0.28,
                 b.bottom() - w * 0.14);
    p.drawPath(body);
    if (plus) {
        p.drawLine(QPointF(b.right() - w * 0.2, b.top() + w * 0.22), QPointF(b.right() - w * 0.2, b.top() + w * 0.46));
        p.drawLine(QPointF(b.right() - w * 0.32, b.top() + w * 0.34), QPointF(b.right() - w * 0.08, b.top() + w * 0.34));
    }
}

// A receipt with a zig-zag foot and three lines.
void drawBrowseInvoice(QPainter& p, const QRectF& b) {
    const qreal w = b.width();
    p.setPen(browseIconPen(b, 13));
    p.setBrush(Qt::NoBrush);
    QPainterPath paper;
    const qreal l = b.left() + w * 0.22, r = b.right() - w * 0.22, t = b.top() + w * 0.12, f = b.bottom() - w * 0.14;
    paper.moveTo(l, f);
    paper.lineTo(l, t);
    paper.lineTo(r, t);
    paper.lineTo(r, f);
    const int teeth = 4;
    for (int i = 0; i < teeth; ++i) {
        const qreal x1 = r - (r - l) * (i + 0.5) / teeth, x2 = r - (r - l) * (i + 1.0) / teeth;
        paper.lineTo(x1, f - w * 0.06);
        paper.lineTo(x2, f);
    }
    p.drawPath(paper);
    for (qreal y : {0.32, 0.46, 0.6}) p.drawLine(QPointF(l + w * 0.1, b.top() + w * y), QPointF(r - w * 0.1, b.top() + w * y));
}

void drawBrowseFolder(QPainter& p, const QRectF& b) {
    const qreal w = b.width();
    p.setPen(browseIconPen(b, 13));
    p.setBrush(Qt::NoBrush);
    QPainterPath folder;
    folder.moveTo(b.left() + w * 0.1, b.bottom() - w * 0.18);
    folder.lineTo(b.left() + w * 0.1, b.top() + w * 0.22);
    folder.lineTo(b.left() + w * 0.4, b.top() + w * 0.22);
    folder.lineTo(b.left() + w * 0.48, b.top() + w * 0.32);
    folder.lineTo(b.right() - w * 0.1, b.top() + w * 0.32);
    folder.lineTo(b.right() - w * 0.1, b.bottom() - w * 0.18);
    folder.closeSubpath();
    p.drawPath(folder);
}

void drawBrowseList(QPainter& p, const QRectF& b) {
    const qreal w = b.width();
    p.setPen(browseIconPen(b, 11));
    for (qreal y : {0.28, 0.5, 0.72}) {
        p.drawPoint(QPointF(b.left() + w * 0.18, b.top() + w * y));
        p.drawLine(QPointF(b.left() + w * 0.34, b.top() + w * y), QPointF(b.right() - w * 0.14, b.top() + w * y));
    }
}

void drawBrowseChevron(QPainter& p, const QRectF& b, bool down) {
    const qreal w = b.width();
    p.setPen(browseIconPen(b, 9));
    const qreal y1 = b.top() + w * (down ? 0.38 : 0.62), y2 = b.top() + w * (down ? 0.62 : 0.38);
    p.drawPolyline(QPolygonF{QPointF(b.left() + w * 0.25, y1), QPointF(b.center().x(), y2),
                             QPointF(b.right() - w * 0.25, y1)});
}

void drawBrowseBolt(QPainter& p, const QRectF& b) {
    const qreal w = b.width();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF9, 0xD1, 0x34));
    p.drawPolygon(QPolygonF{QPointF(b.left() + w * 0.58, b.top() + w * 0.06), QPointF(b.left() + w * 0.22, b.top() + w * 0.56),
                            QPointF(b.left() + w * 0.46, b.top() + w * 0.56), QPointF(b.left() + w * 0.38, b.bottom() - w * 0.06),
                            QPointF(b.right() - w * 0.22, b.top() + w * 0.42), QPointF(b.left() + w * 0.54, b.top() + w * 0.42)});
}

void drawBrowseSearch(QPainter& p, const QRectF& b) {
    const qreal w = b.width();
    p.setPen(browseIconPen(b, 10));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(b.left() + w * 0.42, b.top() + w * 0.42), w * 0.22, w * 0.22);
    p.drawLine(QPointF(b.left() + w * 0.58, b.top() + w * 0.58), QPointF(b.right() - w * 0.16, b.bottom() - w * 0.16));
}

void drawBrowseAddCircle(QPainter& p, const QRectF& b) {
    const qreal w = b.width();
    p.setPen(QPen(QColor(0xF9, 0xD1, 0x34), qMax<qreal>(1.5, w / 11), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(b.center(), w * 0.38, w * 0.38);
    p.drawLine(QPointF(b.center().x(), b.top() + w * 0.3), QPointF(b.center().x(), b.bottom() - w * 0.3));
    p.drawLine(QPointF(b.left() + w * 0.3, b.center().y()), QPointF(b.right() - w * 0.3, b.center().y()));
}

}  // namespace

bool kitDrawsBrowseIcon(const QString& a) {
    return a == kTableIconAsset || a == kProductIconAsset || a == kCustomerIconAsset || a == kInvoiceIconAsset ||
           a == kFolderIconAsset || a == kListIconAsset || a == kPersonAddIconAsset || a == kChevronDownIconAsset ||
           a == kChevronUpIconAsset || a == kBoltIconAsset || a == kSearchIconAsset || a == kAddCircleIconAsset ||
           a == kPersonIconAsset;
}

bool drawKitBrowseIcon(QPainter& p, const QRectF& b, const QString& a) {
    if (a == kTableIconAsset) drawBrowseTable(p, b);
    else if (a == kProductIconAsset) drawBrowseProduct(p, b);
    else if (a == kCustomerIconAsset || a == kPersonIconAsset) drawBrowsePerson(p, b, false);
    else if (a == kPersonAddIconAsset) drawBrowsePerson(p, b, true);
    else if (a == kInvoiceIconAsset) drawBrowseInvoice(p, b);
    else if (a == kFolderIconAsset) drawBrowseFolder(p, b);
    else if (a == kListIconAsset) drawBrowseList(p, b);
    else if (a == kChevronDownIconAsset) drawBrowseChevron(p, b, true);
    else if (a == kChevronUpIconAsset) drawBrowseChevron(p, b, false);
    else if (a == kBoltIconAsset) drawBrowseBolt(p, b);
    else if (a == kSearchIconAsset) drawBrowseSearch(p, b);
    else if (a == kAddCircleIconAsset) drawBrowseAddCircle(p, b);
    else return false;
    return true;
}

}  // namespace vyk
