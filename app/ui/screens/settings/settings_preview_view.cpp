/*
 * Paints the sample invoice's pages and shows them in a viewer that can stand beside the settings
 * or inside a dialog. The viewer listens to the SettingsInvoicePreview it is given: a restart
 * renews its labels, while new pages are also handed to the page widget, which scales them once
 * and then paints the scaled copies. The viewer keeps a plain reference to the preview, so the
 * preview has to outlive it. The dialog's builder holds a guarded pointer instead, because the
 * preview may be gone by the time the builder runs.
 */
#include "ui/screens/settings/settings_preview_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "application/settings/settings_invoice_preview.h"
#include "core/error_handling.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

constexpr int kPreviewPagesInset = 12;
constexpr int kPreviewPageGap = 12;
constexpr int kPreviewDialogMargin = 32;

/// The dialog's panel: as large as the window less the margin, so the
/// barrier centres it 32 from every edge.
class SettingsPreviewPanel final : public QFrame {
public:
    // The rule selects by object name, so the border and background stay on the panel and do not
    // spread to the labels and frames inside it.
    explicit SettingsPreviewPanel(QWidget* parent = nullptr) : QFrame(parent) {
        setObjectName(QStringLiteral("settingsPreviewDialog"));
        setStyleSheet(QStringLiteral("#settingsPreviewDialog { background: #232323; border: 1px solid #4B4B4B; "
                                     "border-radius: 8px; }"));
    }
    // Measured from the parent, or from window() when there is none. A parent of 1280 by 800 gives
    // a panel of 1216 by 736.
    QSize sizeHint() const override {
        const QWidget* over = parentWidget() ? parentWidget() : window();
        return over->size() - QSize(2 * kPreviewDialogMargin, 2 * kPreviewDialogMargin);
    }
};

}  // namespace

SettingsPreviewPages::SettingsPreviewPages(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPreviewPages"));
    // This promises Qt that every pixel is painted here, so Qt clears nothing first; paintEvent
    // has to go on filling the whole rectangle before it draws the pages.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The width left between the two insets, capped at the full page width: 500 gives 476. The floor
// of 1 keeps a widget that has no real width yet from asking for pages of zero or negative width.
int SettingsPreviewPages::pageWidthFor(int width) const {
    return qMax(1, qMin(kSettingsPreviewPageWidth, width - 2 * kPreviewPagesInset));
}

int SettingsPreviewPages::pageWidth() const {
    return pageWidthFor(width());
}

// Adds up the insets and each page's height at the fitted width, then takes off the gap counted
// after the last page. Two pages of 900 by 1200 at width 474 are shown 450 wide and 600 high, so
// the total is 24 + 2 * 612 - 12 = 1236. Null pages are skipped, as their width of 0 would be a
// divisor.
int SettingsPreviewPages::heightForWidth(int width) const {
    const int pageWidth = pageWidthFor(width);
    int height = 2 * kPreviewPagesInset;
    for (const QImage& page : _pages) {
        if (page.isNull()) continue;
        height += qRound(double(page.height()) * pageWidth / page.width()) + kPreviewPageGap;
    }
    return _pages.isEmpty() ? height : height - kPreviewPageGap;
}

QSize SettingsPreviewPages::sizeHint() const {
    return QSize(kSettingsPreviewPageWidth + 2 * kPreviewPagesInset, heightForWidth(width()));
}

void SettingsPreviewPages::setPages(const QList<QImage>& pages) {
    _pages = pages;
    rescale();
    // New pages can change the height without a change of width, so the surrounding scroll area
    // has to be told to ask for the height again; update() covers the case where the size stays
    // the same.
    updateGeometry();
    update();
}

void SettingsPreviewPages::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The scaled copies depend on the width alone, so a change of height keeps them.
    if (event->oldSize().width() != event->size().width()) rescale();
}

void SettingsPreviewPages::rescale() {
    // Scaled once per width, not on every paint.
    _scaled.clear();
    const qreal dpr = devicePixelRatioF();
    // The target is in device pixels so pages stay sharp on dense screens: a page shown 476 wide
    // at a ratio of 1.5 is scaled to 714 pixels. Setting the ratio on the pixmap below makes it
    // report 476 again when painted.
    const int target = qRound(pageWidth() * dpr);
    for (const QImage& page : _pages) {
        QPixmap pixmap = QPixmap::fromImage(page.width() == target ? page
                                                                   : page.scaledToWidth(target, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(dpr);
        _scaled << pixmap;
    }
}

void SettingsPreviewPages::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x2B2B2B));
    int y = kPreviewPagesInset;
    // Once the page width reaches its cap, the spare width is split evenly on both sides. The
    // vertical steps below use the same inset and gap as heightForWidth; change them together or
    // the last page is cut off.
    const int x = (width() - pageWidth()) / 2;
    for (const QPixmap& page : _scaled) {
        const QSize size = page.deviceIndependentSize().toSize();
        painter.drawPixmap(QRect(QPoint(x, y), size), page);
        y += size.height() + kPreviewPageGap;
    }
}

SettingsPreviewViewer::SettingsPreviewViewer(SettingsInvoicePreview& preview, QWidget* parent)
    : QWidget(parent), _preview(preview) {
    setObjectName(QStringLiteral("settingsPreviewViewer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settingsPreviewBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#settingsPreviewBar { background: #1C1C1C; }"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 6, 12, 6);
    barRow->setSpacing(10);
    _format = new QLabel(bar);
    _format->setObjectName(QStringLiteral("settingsPreviewFormat"));
    _format->setFont(kitFont(13, QFont::DemiBold));
    _format->setStyleSheet(
        QStringLiteral("color: #F9D134; border: 1px solid #F9D134; border-radius: 4px; padding: 2px 8px;"));
    barRow->addWidget(_format);
    _status = new QLabel(bar);
    _status->setFont(kitFont(13));
    _status->setStyleSheet(QStringLiteral("color: #9A9A9A;"));
    barRow->addWidget(_status, 1);
    column->addWidget(bar);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("settingsPreviewScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area gives the pages its own width, and their height then follows from
    // heightForWidth; that is why no sideways bar is wanted.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Focus shows as a ring; then the arrow and page keys scroll the pages.
    _scroll->setFocusPolicy(Qt::StrongFocus);
    // The unfocused border is transparent but just as thick as the focused one, so gaining focus
    // does not shift or rescale the pages.
    _scroll->setStyleSheet(QStringLiteral("#settingsPreviewScroll { background: #2B2B2B; border: 2px solid transparent; }"
                                          "#settingsPreviewScroll:focus { border: 2px solid #F9D134; }"));
    _pages = new SettingsPreviewPages(_scroll);
    _scroll->setWidget(_pages);
    column->addWidget(_scroll, 1);

    // The pages shown stay until the newest are in, so typing never blanks them.
    connect(&_preview, &SettingsInvoicePreview::restarted, this, &SettingsPreviewViewer::showPreview);
    connect(&_preview, &SettingsInvoicePreview::pagesChanged, this, [this] {
        showPreview();
        _pages->setPages(_preview.pages());
    });
    // The signals tell of later changes only, and the preview may already hold pages when this
    // viewer is made, as it can when the dialog opens.
    showPreview();
    _pages->setPages(_preview.pages());
}

void SettingsPreviewViewer::showPreview() {
    // Until the preview names a format, the bar shows A4 rather than an empty frame.
    _format->setText(_preview.formatName().isEmpty() ? QStringLiteral("A4") : _preview.formatName());
    _status->setText(_preview.painting()
                         ? pickText(QStringLiteral("Đang tạo bản xem thử…"), QStringLiteral("Preparing the preview…"),
                                    QStringLiteral("Préparation de l’aperçu…"))
                         : QString());
}

// The pixmap is created in device pixels but drawn in logical ones: size 18 at a ratio of 2 makes
// 36 by 36 pixels, while the coordinates below still run from 0 to 18.
QPixmap settingsReceiptIcon(int size, qreal dpr) {
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    const qreal left = size * 0.2;
    const qreal right = size * 0.8;
    const qreal top = size * 0.1;
    const qreal bottom = size * 0.9;
    // A paper slip with a torn bottom edge and three printed lines.
    QPainterPath slip(QPointF(left, bottom));
    slip.lineTo(left, top);
    slip.lineTo(right, top);
    slip.lineTo(right, bottom);
    // Four slanted strokes run from the right edge back to the left, odd ones ending a step
    // higher. For size 20 the slip spans 4 to 16 with its bottom at 18, so the step is 3 and the
    // points are (13, 15), (10, 18), (7, 15) and (4, 18), the last being the starting point.
    const qreal step = (right - left) / 4;
    for (int i = 1; i <= 4; ++i) slip.lineTo(right - i * step, i % 2 ? bottom - step : bottom);
    painter.drawPath(slip);
    for (int i = 1; i <= 3; ++i) {
        const qreal y = top + i * (bottom - top) / 5;
        painter.drawLine(QPointF(left + step * 0.7, y), QPointF(right - step * 0.7, y));
    }
    return pixmap;
}

void openSettingsPreviewDialog(QWidget* context, SettingsInvoicePreview& preview) {
    QPointer<SettingsInvoicePreview> source(&preview);
    V1DialogBuilder builder = [source](V1DialogRoute& route) -> QWidget* {
        auto* panel = new SettingsPreviewPanel;
        auto* column = new QVBoxLayout(panel);
        // One pixel on each side keeps the children from covering the panel's border.
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(0);
        auto* header = new QWidget(panel);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(16, 8, 8, 8);
        auto* title = new QLabel(pickText(QStringLiteral("Xem thử hóa đơn"), QStringLiteral("Preview invoice"),
                                          QStringLiteral("Aperçu de la facture")),
                                 header);
        title->setObjectName(QStringLiteral("settingsPreviewTitle"));
        title->setFont(kitFont(15, QFont::DemiBold));
        title->setStyleSheet(QStringLiteral("color: white;"));
        headerRow->addWidget(title, 1);
        V1ButtonStyle closeStyle;
        closeStyle.minWidth = 40;
        closeStyle.fontSize = 18;
        // The button's action can outlive the route, so it holds a guarded pointer and does
        // nothing once the route is gone.
        QPointer<V1DialogRoute> closing(&route);
        auto* close = new V1Button(
            QStringLiteral("✕"),
            [closing] {
                if (closing) closing->requestClose();
            },
            closeStyle, header);
        close->setObjectName(QStringLiteral("settingsPreviewClose"));
        close->setToolTip(pickText(QStringLiteral("Đóng"), QStringLiteral("Close"), QStringLiteral("Fermer")));
        close->setAccessibleName(close->toolTip());
        headerRow->addWidget(close);
        column->addWidget(header);
        auto* divider = new QFrame(panel);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: #4B4B4B;"));
        column->addWidget(divider);
        // If the preview was destroyed before the builder ran, the dialog still opens, with its
        // header and close button but no viewer.
        if (source) column->addWidget(new SettingsPreviewViewer(*source, panel), 1);
        return panel;
    };
    QCoro::Task<std::optional<std::any>> shown = showV1DialogAny(context, std::move(builder), true);
    // The task is passed as a parameter, which is kept in the coroutine's own frame; a capture
    // would die with the temporary lambda while the dialog is still open.
    startGuarded([](QCoro::Task<std::optional<std::any>> dialog) -> QCoro::Task<void> {
        co_await std::move(dialog);
    }(std::move(shown)));
}

}  // namespace vyk
