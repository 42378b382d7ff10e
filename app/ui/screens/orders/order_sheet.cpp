/*
 * Shows a document's details in a sheet over the window and reports which action the user chose.
 * showOrderSheet wraps all the widget building in a builder and awaits showV1Sheet, which is
 * handed the route that each button ends: the action buttons close it with their OrderSheetAction,
 * the close button dismisses it. OrderSheetBody is the outer widget and owns the behaviour: its
 * height, the drag that raises it, the first focus and the arrow keys. The builder must fill its
 * actions and initialFocus before the sheet is shown, since the show and key handlers read them.
 */
#include "ui/screens/orders/order_sheet.h"

#include <algorithm>
#include <optional>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "application/orders/orders_texts.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_scroll_frame.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_sheet.h"

namespace vyk {

namespace {

// Percent of the window's height, both at opening and as the lowest a drag can go: the sheet can
// be lowered again after being raised, but never below this.
constexpr int kSheetInitialPercent = 65;
constexpr int kSheetMaxPercent = 92;

// Makes one styled label. Plain text keeps names and amounts literal, so a "<" in a product name
// is shown and not read as markup. The vertical centring is added here, so callers pass only the
// horizontal side.
QLabel* orderSheetLabel(const QString& text, qreal size, QFont::Weight weight, const char* color,
                   Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(text);
    label->setFont(kitFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

/// The sheet's body: its height follows the window (65 % at first) and a
/// drag on its top band raises it up to 92 %.
class OrderSheetBody : public QWidget {
public:
    // The window may be null. It is held in a QPointer, so a window destroyed later also reads as
    // null. The property carries the same ceiling that the drag is clamped to, so both follow
    // kSheetMaxPercent.
    explicit OrderSheetBody(QWidget* window) : _window(window) {
        setObjectName(QStringLiteral("orderSheet"));
        setProperty("v1SheetMaxPercent", kSheetMaxPercent);
    }

    // Multiplies before dividing, because _percent / 100 in integers would be 0. A window 800
    // pixels high gives 800 * 65 / 100 = 520; with no window the height falls back to 480.
    QSize sizeHint() const override {
        const int height = _window ? _window->height() * _percent / 100 : 480;
        return QSize(QWidget::sizeHint().width(), height);
    }

    // Non-owning pointers in arrow-key order; the widgets belong to the body through its layout.
    std::vector<V1Button*> actions;
    V1Button* initialFocus = nullptr;

protected:
    // The zero timer puts the focus change off until control is back in the event loop, after the
    // show has finished. The button is both the timer's context and a QPointer, so a sheet torn
    // down before then leaves nothing to call.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // The first action that acts takes the keyboard once the sheet is up.
        if (initialFocus) QTimer::singleShot(0, initialFocus, [button = QPointer<V1Button>(initialFocus)] {
                if (button) button->setFocus(Qt::OtherFocusReason);
            });
    }
    // Only a press in the top 24 pixels starts a drag. The start is kept in global coordinates
    // because the sheet's own top edge moves as it grows, which would shift local ones.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->position().y() < 24) _dragFrom = event->globalPosition().y();
        QWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (_dragFrom && _window && _window->height() > 0) {
            // Global y falls as the pointer goes up, so an upward drag is positive. In a window
            // 800 pixels high, 40 pixels up is 40 * 100 / 800 = 5, taking 65 % to 70 %.
            const double moved = *_dragFrom - event->globalPosition().y();
            const int percent = std::clamp(_percent + static_cast<int>(moved * 100 / _window->height()),
                                           kSheetInitialPercent, kSheetMaxPercent);
            // The anchor moves only when a whole percent was gained or lost. Smaller moves leave
            // it in place and so add up: at 800 pixels, 5 pixels give 0, but 5 more give 1.
            if (percent != _percent) {
                _percent = percent;
                _dragFrom = event->globalPosition().y();
                updateGeometry();
                // The barrier places the frame from its hint on each layout.
                if (QWidget* frame = parentWidget()) QCoreApplication::postEvent(frame, new QEvent(QEvent::LayoutRequest));
            }
        }
        QWidget::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        _dragFrom.reset();
        QWidget::mouseReleaseEvent(event);
    }
    // Handles the arrows that reach the body and passes every other key on. Left and Up step back,
    // Right and Down step forward, through the one list, whatever the grid's rows.
    void keyPressEvent(QKeyEvent* event) override {
        // Arrows move between the actions.
        const int step = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up       ? -1
                         : event->key() == Qt::Key_Right || event->key() == Qt::Key_Down ? 1
                                                                                          : 0;
        if (step != 0 && !actions.empty()) {
            // Stays -1 when the focus is outside the actions, as it is when the sheet opens on
            // Close.
            int current = -1;
            for (std::size_t i = 0; i < actions.size(); ++i) {
                if (actions[i]->hasFocus()) current = static_cast<int>(i);
            }
            const int count = static_cast<int>(actions.size());
            for (int tries = 0; tries < count; ++tries) {
                // Wraps at both ends; adding count keeps the left side of % from going negative.
                // With four actions and none focused, forward gives (-1 + 1 + 4) % 4 = 0, the
                // first, and back gives (0 - 1 + 4) % 4 = 3, the last. Disabled actions are
                // stepped over, and the loop gives up after one full round.
                current = ((current < 0 ? (step > 0 ? -1 : 0) : current) + step + count) % count;
                if (actions[static_cast<std::size_t>(current)]->isEnabled()) {
                    actions[static_cast<std::size_t>(current)]->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QPointer<QWidget> _window;
    int _percent = kSheetInitialPercent;
    // Global y that the next move is measured from; empty when no drag is under way, which makes
    // mouse moves do nothing here.
    std::optional<double> _dragFrom;
};

}  // namespace

QCoro::Task<std::optional<OrderSheetAction>> showOrderSheet(QWidget* context, OrderSheetContent content,
                                                            bool canReopen) {
    QWidget* window = context ? context->window() : nullptr;
    // The content is captured by value, so the builder has its own copy to read. The route is
    // known only inside the builder, which is why the buttons are made here.
    const V1DialogBuilder builder = [content, canReopen, window](V1DialogRoute& route) -> QWidget* {
        const OrdersTexts texts{appL10n()};
        auto* body = new OrderSheetBody(window);
        // The column is installed on body, so widgets and nested layouts added to it become body's
        // children. Returning body hands over the whole tree.
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(24, 4, 24, 20);
        column->setSpacing(10);

        auto* head = new QHBoxLayout;
        head->addWidget(orderSheetLabel(texts.invoiceDetails(), 18, QFont::Bold, "#1C1C1C"), 1);
        auto* close = new V1Button(QStringLiteral("✕  ") + texts.close(), [&route] { route.dismiss(); });
        close->setObjectName(QStringLiteral("orderSheetClose"));
        head->addWidget(close);
        column->addLayout(head);

        auto* document = new QHBoxLayout;
        auto* names = new QVBoxLayout;
        names->addWidget(orderSheetLabel(content.title, 16, QFont::Bold, "#1C1C1C"));
        names->addWidget(orderSheetLabel(content.subtitle, 13, QFont::Normal, "#5A5A5A"));
        document->addLayout(names, 1);
        document->addWidget(orderSheetLabel(content.amount, 18, QFont::Bold, "#1565C0", Qt::AlignRight));
        column->addLayout(document);

        auto* lines = new QWidget;
        lines->setStyleSheet(QStringLiteral("background: white;"));
        auto* lineColumn = new QVBoxLayout(lines);
        lineColumn->setContentsMargins(12, 8, 12, 8);
        // The notice comes before any lines and wraps, as it may be a full sentence. Totals are
        // added whether or not it is present.
        if (content.missingLines) {
            auto* missing = orderSheetLabel(*content.missingLines, 14, QFont::Medium, "#C62828");
            missing->setObjectName(QStringLiteral("orderSheetMissingLines"));
            missing->setWordWrap(true);
            lineColumn->addWidget(missing);
        }
        for (const OrderSheetContent::Line& line : content.lines) {
            auto* row = new QHBoxLayout;
            auto* text = new QVBoxLayout;
            text->setSpacing(2);
            text->addWidget(orderSheetLabel(line.name, 14, QFont::DemiBold, "#1C1C1C"));
            text->addWidget(orderSheetLabel(line.detail, 12.5, QFont::Normal, "#5A5A5A"));
            row->addLayout(text, 1);
            row->addWidget(orderSheetLabel(line.amount, 14, QFont::DemiBold, "#1C1C1C", Qt::AlignRight));
            lineColumn->addLayout(row);
        }
        for (const OrderSheetContent::Total& total : content.totals) {
            auto* row = new QHBoxLayout;
            row->addWidget(orderSheetLabel(total.label, 13.5, QFont::Normal, "#3A3A3A"), 1);
            row->addWidget(orderSheetLabel(total.value, 13.5, QFont::DemiBold, "#1C1C1C", Qt::AlignRight));
            lineColumn->addLayout(row);
        }
        // Takes up the spare height, so a short invoice stays at the top instead of spreading its
        // rows apart.
        lineColumn->addStretch(1);
        // The lines have no stop of their own: the frame is the Tab stop
        // that brings a long invoice's later lines and totals into sight.
        auto* scroll = new KitScrollFrame;
        scroll->setWidget(lines);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        column->addWidget(scroll, 1);

        // Two by two, so that each action's whole label shows.
        auto* actionRow = new QGridLayout;
        actionRow->setSpacing(10);
        // Makes a button's handler for one action. chosen is copied because it is gone once this
        // lambda returns; the route is held by reference and must outlive the buttons. The
        // std::any holds an OrderSheetAction, the same type showV1Sheet is given below, and the
        // two must stay in step.
        const auto action = [&route](OrderSheetAction chosen) {
            return [&route, chosen] { route.close(std::any(chosen)); };
        };
        V1ButtonStyle wide;
        wide.height = 44;
        wide.minWidth = 200;
        // Without canReopen the button is still made, with an empty handler, so the grid keeps its
        // four places.
        auto* reopen = new V1Button(texts.reopen(), canReopen ? V1Button::Handler(action(OrderSheetAction::reopen))
                                                              : V1Button::Handler(),
                                    wide);
        reopen->setObjectName(QStringLiteral("orderSheetReopen"));
        auto* reprint = new V1Button(texts.reprint(), action(OrderSheetAction::reprint), wide);
        reprint->setObjectName(QStringLiteral("orderSheetReprint"));
        auto* a4 = new V1Button(texts.a4Invoice(), action(OrderSheetAction::a4), wide);
        a4->setObjectName(QStringLiteral("orderSheetA4"));
        auto* a5 = new V1Button(texts.a5Invoice(), action(OrderSheetAction::a5), wide);
        a5->setObjectName(QStringLiteral("orderSheetA5"));
        body->actions = {reopen, reprint, a4, a5};
        // Fills the grid row by row: index 2, the A4 button, goes to row 1, column 0.
        for (std::size_t i = 0; i < body->actions.size(); ++i)
            actionRow->addWidget(body->actions[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
        column->addLayout(actionRow);
        // The keys open on Close: a receipt scanned while the sheet is open
        // (its digits, then its Enter) only closes it, never reopens or
        // prints the invoice.
        body->initialFocus = close;
        return body;
    };
    co_return co_await showV1Sheet<OrderSheetAction>(context, builder);
}

}  // namespace vyk
