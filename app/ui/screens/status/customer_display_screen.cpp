/*
 * Shows the sale in progress to the person paying, as a page or as a window of its own on another
 * screen. The page draws on currentSaleProvider in two ways: a CartLinesModel feeds the list, and
 * a subscription runs refresh(), which sets the total and picks the welcome text or the list.
 * CustomerDisplayWindows holds at most one such window through a QPointer and deletes it on close,
 * on its own destruction or when the window's screen is removed. Its open() tries the window first
 * and falls back to the page callback.
 */
#include "ui/screens/status/customer_display_screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QtMath>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWindow>

#include "application/cart/cart_lines_model.h"
#include "application/providers/cart_providers.h"
#include "application/status/customer_display_texts.h"
#include "core/current_sale.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

constexpr int kDisplayRowHeight = 56;

/// One cart line in large white type: name and quantity left, amount right.
class CustomerDisplayRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kDisplayRowHeight);
    }
    // The option's state is not consulted, so a row looks the same selected or not. The painter is
    // shared with the view, hence the save and restore.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        // The 32 px inset matches the header's left margin and the footer's side margins, so names
        // and amounts line up with them.
        const QRectF r = QRectF(option.rect).adjusted(32, 0, -32, 0);
        painter->setPen(QColor(0x30, 0x30, 0x30));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setFont(kitFont(26, QFont::DemiBold));
        painter->setPen(Qt::white);
        const QString amount = index.data(CartLinesModel::AmountRole).toString();
        // The amount is measured first and the name gets what is left, so a long name is elided
        // instead of running into the figure. The 24 px are the gap: in an 800 px row the inset
        // leaves 32 to 768, an amount 120 px wide takes 144, and the name's box ends at 624, where
        // the amount's begins.
        const qreal amountWidth = tabularTextWidth(painter->font(), amount) + 24;
        drawElidedText(*painter, QRectF(r.left(), r.top(), r.width() - amountWidth, r.height()),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       customerDisplayLineText(index.data(CartLinesModel::ProductNameRole).toString(),
                                               index.data(CartLinesModel::QuantityRole).toString()));
        drawTabularText(*painter, QRectF(r.right() - amountWidth, r.top(), amountWidth, r.height()),
                        Qt::AlignRight | Qt::AlignVCenter, amount);
        painter->restore();
    }
};

// Returns a label without a parent; the layout or stacked widget it is added to takes it over.
QLabel* displayLabel(const QString& text, qreal size, QFont::Weight weight, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(kitFont(size, weight));
    label->setTextFormat(Qt::PlainText);
    // Room for the marks stacked over Vietnamese capitals ("TỔNG"), which
    // rise above the font's line.
    const int marks = qCeil(size / 6);
    // Size 64 gives 64 / 6 = 10.67, rounded up to 11 px; size 20 gives 4. The same margin below
    // keeps the text vertically centred.
    label->setContentsMargins(0, marks, 0, marks);
    // A palette, not a style sheet: the total repaints on every change of
    // the cart, and a styled label paints through the slow style path.
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    label->setAutoFillBackground(false);
    return label;
}

}  // namespace

// Builds header, middle and footer first and only then subscribes and calls refresh(), which needs
// _middle and _total to exist. `onClose` may be empty; the close button then does nothing.
CustomerDisplayScreen::CustomerDisplayScreen(ProviderContainer& container, std::function<void()> onClose,
                                             QWidget* parent)
    : QWidget(parent), _container(container), _onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("CustomerDisplayScreen"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(32, 16, 16, 16);
    header->addWidget(displayLabel(CustomerDisplayTexts::brand(), 28, QFont::Bold, Qt::white));
    header->addStretch(1);
    V1ButtonStyle closeStyle;
    closeStyle.minWidth = 48;
    closeStyle.height = 48;
    closeStyle.fontSize = 22;
    closeStyle.textColor = QColor(0xC0, 0xC0, 0xC0);
    auto* close = new V1Button(QStringLiteral("✕"), [this] {
        if (_onClose) _onClose();
    }, closeStyle);
    close->setObjectName(QStringLiteral("CustomerDisplayClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(close);
    column->addLayout(header);

    _middle = new QStackedWidget(this);
    auto* welcome = displayLabel(CustomerDisplayTexts::welcome(), 44, QFont::Medium, QColor(0x80, 0x80, 0x80));
    welcome->setObjectName(QStringLiteral("CustomerDisplayWelcome"));
    welcome->setAlignment(Qt::AlignCenter);
    // Added first, so it is page 0 of the stack and the list becomes page 1. refresh() and
    // showsWelcome() rely on this order.
    _middle->addWidget(welcome);
    _model = new CartLinesModel(container.read(currentSaleProvider), this);
    _list = new QListView(_middle);
    _list->setObjectName(QStringLiteral("CustomerDisplayLines"));
    _list->setModel(_model);
    _list->setItemDelegate(new CustomerDisplayRowDelegate(_list));
    // Holds because the delegate gives each row the same height; the view need not measure the
    // rows one by one.
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    QPalette rows = _list->palette();
    rows.setColor(QPalette::Base, Qt::black);
    _list->setPalette(rows);
    _middle->addWidget(_list);
    column->addWidget(_middle, 1);

    auto* footer = new QWidget(this);
    footer->setAutoFillBackground(true);
    QPalette panel = footer->palette();
    panel.setColor(QPalette::Window, QColor(0x16, 0x16, 0x16));
    footer->setPalette(panel);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(32, 16, 32, 20);
    footerColumn->setSpacing(4);
    auto* caption = displayLabel(CustomerDisplayTexts::totalCaption(), 20, QFont::Medium, QColor(0x9E, 0x9E, 0x9E));
    footerColumn->addWidget(caption, 0, Qt::AlignRight);
    _total = displayLabel(QString(), 64, QFont::Bold, Qt::white);
    _total->setObjectName(QStringLiteral("CustomerDisplayTotal"));
    footerColumn->addWidget(_total, 0, Qt::AlignRight);
    column->addWidget(footer);

    _sale = container.listen(currentSaleProvider, [this](const auto&) { refresh(); });
    refresh();
}

CustomerDisplayScreen::~CustomerDisplayScreen() = default;

// Runs once from the constructor and again when the sale provider reports a change. The rows are
// left to the model; only the total and the page are set here.
void CustomerDisplayScreen::refresh() {
    const SaleDocument& document = _container.read(currentSaleProvider).state();
    _total->setText(customerDisplayTotal(document));
    _middle->setCurrentIndex(document.details.empty() ? 0 : 1);
}

QString CustomerDisplayScreen::totalText() const {
    return _total->text();
}

bool CustomerDisplayScreen::showsWelcome() const {
    return _middle->currentIndex() == 0;
}

void CustomerDisplayScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _onClose) {
        _onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

CustomerDisplayWindows::CustomerDisplayWindows(ProviderContainer& container, QWidget* mainWindow,
                                               std::function<void()> pushPage, QObject* parent)
    : QObject(parent), _container(container), _main(mainWindow), _pushPage(std::move(pushPage)) {
    // Only the loss of the screen holding the display closes it; removing another monitor leaves
    // it open.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        if (_window && _window->screen() == screen) close();
    });
}

// The display window has no parent to delete it, and its close callback captures this object, so
// it must not outlive it.
CustomerDisplayWindows::~CustomerDisplayWindows() {
    close();
}

void CustomerDisplayWindows::open() {
    if (!openWindow() && _pushPage) _pushPage();
}

bool CustomerDisplayWindows::openWindow() {
    // The QPointer turns null by itself when the window is deleted, also through WA_DeleteOnClose,
    // so a set pointer means a live window.
    if (_window) {
        _window->raise();
        return true;
    }
    // With no main window, or after it is destroyed, the primary screen counts as the one to stay
    // off.
    QScreen* mainScreen = _main ? _main->screen() : QGuiApplication::primaryScreen();
    QScreen* target = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != mainScreen) {
            target = screen;
            break;
        }
    }
    if (!target) return false;
    auto* window = new CustomerDisplayScreen(_container, [this] { close(); });
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(CustomerDisplayTexts::brand());
    window->setGeometry(target->geometry());
    // Nothing on the customer's screen takes the keyboard: scans go on
    // reaching the sale screen. The close button still answers a tap.
    window->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : window->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    _window = window;
    // Creates the native window before the first show, so that windowHandle() exists and can be
    // put on the target screen before the window goes full screen.
    window->createWinId();
    if (window->windowHandle()) window->windowHandle()->setScreen(target);
    window->setGeometry(target->geometry());
    // Remembered before the show, which may move the focus. The QPointer covers the widget being
    // destroyed in between.
    QPointer<QWidget> focused = QApplication::focusWidget();
    window->showFullScreen();
    // A platform that activates every new window anyway: give the keyboard
    // back to the sale screen.
    if (focused && QApplication::focusWidget() != focused) {
        focused->window()->activateWindow();
        focused->setFocus();
    }
    return true;
}

// Deletes instead of hiding, which also clears _window, so the next openWindow() builds a fresh
// display. Does nothing when none is open.
void CustomerDisplayWindows::close() {
    if (_window) delete _window.data();
}

}  // namespace vyk
