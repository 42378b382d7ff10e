/*
 * Builds the page with a header over a column of cards, one for each area that manageHubCards
 * returns for the user's permissions, or a centred notice when it returns none. The constructor
 * does all the building, and the cards are not rebuilt later. A click on a card hands that card's
 * route to the open callback, while the header's back button and Escape both run the stored back
 * callback. Cards paint themselves entirely, choosing colour and drawing by area. The first card
 * is remembered so that showEvent can focus it once.
 */
#include "ui/screens/manage/manage_hub_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/manage/manage_hub_cards.h"
#include "application/providers/session_providers.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/widgets/feature_icon.h"
#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

/// One hub card: its feature icon, the title, the subtitle and a chevron.
class ManageHubCardButton : public KitAbstractButton {
public:
    // The card is moved into _card before the body runs, so the body must read _card and not the
    // parameter. The object name ends in the last part of the route: a route ending in "/products"
    // gives "manageHubCard_products".
    ManageHubCardButton(ManageHubCard card, QWidget* parent) : KitAbstractButton(parent), _card(std::move(card)) {
        setObjectName(QStringLiteral("manageHubCard_") + _card.route.section(u'/', -1));
        setMinimumHeight(76);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {520, 76}; }

protected:
    // Everything is placed from the left edge, the right edge or the middle height, so a wider
    // card gives its extra room to the texts.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is drawn one pixel inside the widget so that its outline is not cut off at the
        // edges.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QColor(0xFF, 0xFF, 0xFF, 40));
        p.setBrush(QColor(isDown() ? 0xFF3A3A3A : (underMouse() ? 0xFF303030 : 0xFF2A2A2A)));
        p.drawRoundedRect(box, 8, 8);
        const QRectF icon(16, (height() - 40) / 2.0, 40, 40);
        paintFeatureIcon(p, icon, iconColor(),
                         [this](QPainter& painter, const QRectF& glyph, const QColor& colour) {
                             paintGlyph(painter, glyph, colour);
                         });
        p.setPen(Qt::white);
        p.setFont(kitFont(16, QFont::DemiBold));
        // Texts start at 72, which is the 16 margin, the 40 icon and a gap of 16, and leave 40 at
        // the right for the chevron. A card 520 wide has 408 for text.
        const QRectF text(72, 12, width() - 72 - 40, 26);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, _card.title);
        p.setPen(QColor(0xFFBDBDBD));
        p.setFont(kitFont(13));
        // The font must be set first, because the painter's metrics measure its current font. The
        // elide width of width() - 112 equals the rectangle's width.
        p.drawText(QRectF(72, 40, width() - 72 - 40, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(_card.subtitle, Qt::ElideRight, width() - 112));
        p.setPen(QPen(QColor(0xFFBDBDBD), 2));
        const qreal cx = width() - 24;
        const qreal cy = height() / 2.0;
        p.drawLine(QPointF(cx - 4, cy - 7), QPointF(cx + 3, cy));
        p.drawLine(QPointF(cx + 3, cy), QPointF(cx - 4, cy + 7));
        if (hasFocus()) drawFocusRing(p, box, 8);
    }

private:
    QColor iconColor() const {
        switch (_card.area) {
        case ManageArea::Products: return QColor(0xFF66BB6A);
        case ManageArea::Customers: return QColor(0xFF42A5F5);
        case ManageArea::Promotions: return QColor(0xFFFFA726);
        }
        // Reached for a value outside the three areas. The switch has no default, so compiler
        // warnings can point out a new area that lacks a colour.
        return QColor(0xFF555555);
    }
    // Simple line drawings: a box, two heads, a tag.
    void paintGlyph(QPainter& p, const QRectF& icon, const QColor& colour) const {
        // The caller's pen and brush come back after the glyph, whichever branch ran.
        p.save();
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        const QPointF c = icon.center();
        switch (_card.area) {
        case ManageArea::Products:
            p.drawRect(QRectF(c.x() - 9, c.y() - 7, 18, 15));
            p.drawLine(QPointF(c.x() - 9, c.y() - 2), QPointF(c.x() + 9, c.y() - 2));
            break;
        case ManageArea::Customers:
            p.drawEllipse(QPointF(c.x() - 4, c.y() - 4), 4, 4);
            // Qt counts arc angles in sixteenths of a degree, so 180 * 16 from 0 draws the upper
            // half of the ellipse, the shoulders under the head.
            p.drawArc(QRectF(c.x() - 11, c.y() + 1, 14, 12), 0, 180 * 16);
            p.drawEllipse(QPointF(c.x() + 6, c.y() - 3), 3, 3);
            break;
        case ManageArea::Promotions:
            p.drawLine(QPointF(c.x() - 7, c.y() + 7), QPointF(c.x() + 7, c.y() - 7));
            p.drawEllipse(QPointF(c.x() - 5, c.y() - 5), 2.5, 2.5);
            p.drawEllipse(QPointF(c.x() + 5, c.y() + 5), 2.5, 2.5);
            break;
        }
        p.restore();
    }

    ManageHubCard _card;
};

}  // namespace

// Both callbacks may be empty, as each is tested before it is called.
ManageHubScreen::ManageHubScreen(ProviderContainer& container, Open open, std::function<void()> back,
                                 QWidget* parent)
    : TabRoundPage(parent), _back(std::move(back)) {
    setObjectName(QStringLiteral("ManageHubScreen"));
    applyPageBackground(this);
    const AppLocalizations& l = appL10n();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const PageHeader header = makePageHeader({.name = QStringLiteral("ManageHubHeader"),
                                              .backName = QStringLiteral("manageHubBack"),
                                              .title = manageHubTitle(l),
                                              .back =
                                                  [this] {
                                                      if (_back) _back();
                                                  },
                                              .backTip = true},
                                             this);
    outer->addWidget(header.bar);

    // Permissions are read here, while the page is built; a permission that changes later does not
    // alter the cards of this page.
    const auto cards =
        manageHubCards([&container](Permission p) { return container.read(canProvider(p)); }, l);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    if (cards.empty()) {
        auto* none = new QLabel(manageHubNoPermissionText(l), body);
        none->setObjectName(QStringLiteral("manageHubNoPermission"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setFont(kitFont(15));
        none->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        // Equal stretches above and below keep the notice in the middle of the page.
        column->addStretch(1);
        column->addWidget(none);
        column->addStretch(1);
    } else {
        QWidget* first = nullptr;
        for (const ManageHubCard& card : cards) {
            auto* button = new ManageHubCardButton(card, body);
            // The handler keeps its own copies of the callback and the route, because the cards
            // list is gone once the constructor returns.
            connect(button, &QAbstractButton::clicked, this, [open, route = card.route] {
                if (open) open(route);
            });
            column->addWidget(button);
            if (!first) first = button;
        }
        column->addStretch(1);
        // Focus given to the page lands on the first card. Without cards there is no proxy and
        // _firstCard stays null.
        if (first) setFocusProxy(first);
        _firstCard = first;
    }
    outer->addWidget(body, 1);
}

void ManageHubScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the page again leaves the focus alone, so a user who returns is not moved back to
    // the first card. A page without cards has nothing to focus.
    if (_focusedOnce || !_firstCard) return;
    _focusedOnce = true;
    _firstCard->setFocus(Qt::OtherFocusReason);
}

void ManageHubScreen::keyPressEvent(QKeyEvent* event) {
    // Escape counts as handled even with an empty back callback, so it does not travel on to the
    // parent widget.
    if (event->key() == Qt::Key_Escape) {
        if (_back) _back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vyk
