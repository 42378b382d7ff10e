#include "ui/screens/counter/counter_lock_screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/counter/counter_lock_texts.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/shell/root_navigation.h"
#include "domain/date_time.h"
#include "ui/pos_theme.h"
#include "ui/screens/counter/forgot_pin_sheet.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pin_pad.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"

namespace vyk {

namespace {

constexpr int kCounterLockColumn = CounterLockScreen::kColumnWidth;

/// A flat text button of the lock screen; dimmed and inert when disabled.
class CounterTextButton : public KitAbstractButton {
public:
    CounterTextButton(const QString& text, QWidget* parent) : KitAbstractButton(parent) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFont(kitFont(14));
    }
    QSize sizeHint() const override {
        return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 20, 40);
    }
    QSize minimumSizeHint() const override { return QSize(60, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isEnabled() ? 1.0 : 0.4);
        p.setFont(font());
        p.setPen(QColor(0x8F, 0xC7, 0xFF));
        drawElidedText(p, QRectF(rect()).adjusted(6, 0, -6, 0), Qt::AlignCenter, text());
        p.setOpacity(1.0);
        if (hasFocus()) drawFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 6);
    }
};

QLabel* counterLockLine(qreal size, QColor color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(kitFont(size));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

/// Every text the message line can show, in the current language.
QStringList counterLockMessages() {
    const DateTime now = DateTime::now();
    return {counter_text::pinLocked(now.addSeconds(300), now),
            counter_text::pinLocked(now.addSeconds(3600), now),
            counter_text::counterPinWrong(4),
            counter_text::cardUnassigned(),
            counter_text::counterRejected(QStringLiteral("no_gateway")),
            counter_text::pinUnavailable(),
            counter_text::entriesDiffer(),
            counter_text::newPinNeedsNetwork(),
            counter_text::offlineNoData(),
            counter_text::managerNotified(),
            counter_text::notifyFailed()};
}

/// As high as the longest of them needs in the column, at least two lines.
int counterLockMessageHeight(QLabel* label) {
    int height = QFontMetrics(label->font()).lineSpacing() * 2;
    for (const QString& text : counterLockMessages()) {
        label->setText(text);
        height = std::max(height, label->heightForWidth(kCounterLockColumn));
    }
    label->clear();
    return height + 6;
}

}  // namespace

CounterLockScreen::CounterLockScreen(ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), _container(container), _options(std::move(options)) {
    setObjectName(QStringLiteral("CounterLockScreen"));
    // The screen holds the keys while no key of it is focused (a card
    // reader types into it) but draws no focus: Tab never stops on it and
    // goes round the lock's keys.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_StyledBackground, false);
    _state = std::make_shared<CounterLockState>(
        container, *this, CounterLockState::Options{_options.mode, _options.embedded, _options.scheduler});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Dark from edge to edge: the scroll area and its page take the page look.
    applyPageBackground(this);
    applyPageBackground(scroll);
    applyPageBackground(scroll->viewport());
    outer->addWidget(scroll);

    auto* page = new QWidget(scroll);
    applyPageBackground(page);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addStretch(1);
    auto* column = new QWidget(page);
    _column = column;
    column->setFixedWidth(kCounterLockColumn + 40);
    pageLayout->addWidget(column);
    pageLayout->addStretch(1);
    scroll->setWidget(page);

    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(20, 24, 20, 24);
    col->setSpacing(10);
    col->addStretch(1);
    // Wrapped: the longer titles take two lines in the column.
    _title = counterLockLine(26, Qt::white, column);
    _title->setFont(kitFont(26, QFont::Bold));
    _title->setObjectName(QStringLiteral("counter-lock-title"));
    col->addWidget(_title);
    _prompt = counterLockLine(15, QColor(0xD8, 0xD8, 0xD8), column);
    _prompt->setObjectName(QStringLiteral("counter-lock-prompt"));
    col->addWidget(_prompt);
    _banner = counterLockLine(13, QColor(0x20, 0x1A, 0x00), column);
    _banner->setObjectName(QStringLiteral("counter-offline-banner"));
    _banner->setText(counter_text::offlineBanner());
    _banner->setAutoFillBackground(true);
    {
        QPalette palette = _banner->palette();
        palette.setColor(QPalette::Window, QColor(0xF9, 0xD1, 0x34));
        _banner->setPalette(palette);
    }
    _banner->setContentsMargins(10, 6, 10, 6);
    _banner->hide();
    col->addWidget(_banner);

    _draft = new QWidget(column);
    _draft->setObjectName(QStringLiteral("counter-draft-kept"));
    auto* draft = new QVBoxLayout(_draft);
    draft->setContentsMargins(0, 4, 0, 4);
    draft->setSpacing(2);
    draft->addWidget(new KitElidedLabel(counter_text::orderKept(), kitFont(14, QFont::DemiBold), Qt::white, _draft,
                                        Qt::AlignCenter));
    _draftSummary = new KitElidedLabel(QString(), kitFont(13), QColor(0xC8, 0xC8, 0xC8), _draft, Qt::AlignCenter);
    draft->addWidget(_draftSummary);
    _draftAtCounter = new KitElidedLabel(QString(), kitFont(13), QColor(0xC8, 0xC8, 0xC8), _draft, Qt::AlignCenter);
    draft->addWidget(_draftAtCounter);
    col->addWidget(_draft);

    col->addSpacing(6);
    _dots = new PinDots(4, UiSkin::v1, QStringLiteral("counter-pin"), column);
    col->addWidget(_dots, 0, Qt::AlignHCenter);
    _message = counterLockLine(14, QColor::fromRgba(kit_colors::kError), column);
    _message->setObjectName(QStringLiteral("counter-lock-message"));
    // As high as the longest message of the language: a message never moves
    // the pad, and none is cut.
    _message->setFixedHeight(counterLockMessageHeight(_message));
    col->addWidget(_message);

    std::weak_ptr<CounterLockState> weak = _state;
    PinPad::Options pad;
    pad.onDigit = [weak](const QString& digit) {
        if (auto s = weak.lock()) s->onDigit(digit);
    };
    pad.onClear = [weak] {
        if (auto s = weak.lock()) s->onClear();
    };
    pad.clearLabel = counter_text::clear();
    pad.keyPrefix = QStringLiteral("counter-pin");
    _pad = new PinPad(pad, column);
    col->addWidget(_pad, 0, Qt::AlignHCenter);

    _buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    _buttons->setSpacing(8);
    QBoxLayout* buttons = _buttons;
    _forgot = new CounterTextButton(counter_text::forgotPin(), column);
    _forgot->setObjectName(QStringLiteral("counter-forgot-pin"));
    connect(_forgot, &QAbstractButton::clicked, this, [weak] {
        if (auto s = weak.lock()) s->forgotPin();
    });
    _password = new CounterTextButton(counter_text::passwordLogin(), column);
    _password->setObjectName(QStringLiteral("counter-password-login"));
    connect(_password, &QAbstractButton::clicked, this, [weak] {
        if (auto s = weak.lock()) s->passwordLogin();
    });
    buttons->addWidget(_forgot, 1);
    buttons->addWidget(_password, 1);
    col->addLayout(buttons);
    // Side by side when both read whole in half the column, else one above the other.
    const int half = (kCounterLockColumn - buttons->spacing()) / 2;
    if (_forgot->sizeHint().width() > half || _password->sizeHint().width() > half)
        buttons->setDirection(QBoxLayout::TopToBottom);
    col->addStretch(1);

    // Every key of the screen passes the lock's key rules first.
    for (QWidget* w : column->findChildren<QWidget*>()) watchKeys(w);
    scroll->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);

    auto repaint = [this](const auto&) { changed(); };
    _sale = container.listen(currentSaleProvider, repaint);
    _operator = container.listen(counterOperatorNotifierProvider, repaint);
    changed();
}

CounterLockScreen::~CounterLockScreen() { _state->close(); }

void CounterLockScreen::watchKeys(QWidget* widget) { widget->installEventFilter(this); }

bool CounterLockScreen::bannerShown() const { return !_banner->isHidden(); }

void CounterLockScreen::changed() {
    const CounterLockState& s = *_state;
    _title->setText(s.title());
    if (_prompt->text() != s.prompt()) _prompt->setText(s.prompt());
    _banner->setVisible(s.offlineWithData());
    const bool draft = s.showsDraftBlock();
    _draft->setVisible(draft);
    if (draft) {
        _draftSummary->setText(s.draftSummary());
        const auto at = s.draftAtCounter();
        _draftAtCounter->setText(at.value_or(QString()));
        _draftAtCounter->setVisible(at.has_value());
    }
    _dots->setFilled(s.dotsFilled());
    const QString message = s.message();
    if (_message->text() != message) _message->setText(message);
    QPalette palette = _message->palette();
    const QColor color = s.messageIsError() ? QColor::fromRgba(kit_colors::kError) : QColor(0x9F, 0xE0, 0x9F);
    if (palette.color(QPalette::WindowText) != color) {
        palette.setColor(QPalette::WindowText, color);
        _message->setPalette(palette);
    }
    _pad->setPadEnabled(s.padEnabled());
    _forgot->setEnabled(s.forgotPinEnabled());
    _password->setEnabled(s.passwordLoginEnabled());
}

void CounterLockScreen::showSnack(const QString& text) { PosSnackBar::show(window(), text); }

QCoro::Task<ForgotPinOutcome> CounterLockScreen::showForgotPinSheet() {
    return ::vyk::showForgotPinSheet(this, _container);
}

void CounterLockScreen::closeWith(std::optional<CounterOperator> counterOperator) {
    if (_options.onClose) _options.onClose(std::move(counterOperator));
}

void CounterLockScreen::goToSignIn() {
    if (_options.goToSignIn) {
        _options.goToSignIn();
        return;
    }
    if (auto navigation = _container.read(rootNavigationProvider)) navigation->go(QStringLiteral("/login"));
}

void CounterLockScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    if (_started) return;
    _started = true;
    // After the first frame.
    std::weak_ptr<CounterLockState> weak = _state;
    QTimer::singleShot(0, this, [weak] {
        if (auto s = weak.lock(); s && !s->isClosed()) s->start();
    });
}

void CounterLockScreen::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }

bool CounterLockScreen::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (handleKey(static_cast<QKeyEvent*>(event))) return true;
        break;
    case QEvent::ShortcutOverride: {
        // Keep window shortcuts away: every key belongs to the lock.
        event->accept();
        return false;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool CounterLockScreen::event(QEvent* event) {
    // The lock's own focus: no window shortcut fires under it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CounterLockScreen::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

void CounterLockScreen::keyReleaseEvent(QKeyEvent* event) {
    if (!handleKey(event)) QWidget::keyReleaseEvent(event);
}

bool CounterLockScreen::handleKey(QKeyEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    const CounterKeyAction action = _state->onKey(event->key(), event->text(), press);
    switch (action) {
    case CounterKeyAction::consumed:
        event->accept();
        return true;
    case CounterKeyAction::pressFocused:
        event->accept();
        if (press && !event->isAutoRepeat()) {
            if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                button && isAncestorOf(button) && button->isEnabled())
                button->click();
        }
        return true;
    case CounterKeyAction::passOn:
        event->accept();
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
            // Tab cycles inside the lock: it never reaches the screen below.
            if (press) focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (press) moveFocus(event->key());
        return true;
    }
    return false;
}

QList<QWidget*> CounterLockScreen::focusables() const {
    QList<QWidget*> list;
    for (const QList<QWidget*>& row : focusGrid())
        for (QWidget* w : row)
            if (w && w->isEnabled() && w->isVisibleTo(this)) list.append(w);
    return list;
}

bool CounterLockScreen::focusNextPrevChild(bool next) {
    // Whatever asks for the next field, the walk stays on the lock's keys.
    const QList<QWidget*> list = focusables();
    if (list.isEmpty()) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    const int at = int(list.indexOf(QApplication::focusWidget()));
    int target = at < 0 ? (next ? 0 : int(list.size()) - 1) : at + (next ? 1 : -1);
    target = (target + int(list.size())) % int(list.size());
    list[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QList<QList<QWidget*>> CounterLockScreen::focusGrid() const {
    QList<QList<QWidget*>> grid = _pad->rows();
    // The text buttons as laid out: one row side by side, two rows stacked.
    // A disabled one ("Forgot PIN" offline or while busy) takes no focus, so
    // the arrows pass it by as Tab does.
    QList<QWidget*> texts;
    for (QWidget* button : {static_cast<QWidget*>(_forgot), static_cast<QWidget*>(_password)})
        if (button && button->isEnabled() && !button->isHidden()) texts.append(button);
    if (_buttons->direction() == QBoxLayout::TopToBottom) {
        for (QWidget* button : texts) grid.append(QList<QWidget*>{button});
    } else if (!texts.isEmpty()) {
        grid.append(texts);
    }
    return grid;
}

void CounterLockScreen::moveFocus(int key) {
    const QList<QList<QWidget*>> grid = focusGrid();
    QWidget* focused = QApplication::focusWidget();
    int row = -1;
    int column = -1;
    for (int r = 0; r < grid.size(); ++r)
        for (int c = 0; c < grid[r].size(); ++c)
            if (grid[r][c] && grid[r][c] == focused) row = r, column = c;
    if (row < 0) {
        _pad->key(QStringLiteral("1"))->setFocus(Qt::TabFocusReason);
        return;
    }
    // The text buttons' rows are narrower than the pad's three columns.
    auto at = [&](int r, int c) -> QWidget* {
        const auto& line = grid[r];
        if (line.isEmpty()) return nullptr;
        return line[std::clamp(c, 0, int(line.size()) - 1)];
    };
    auto columnIn = [&](int fromRow, int toRow, int c) {
        const int from = int(grid[fromRow].size());
        const int to = int(grid[toRow].size());
        if (from == to) return c;
        // From a lone button, straight up or down to the middle.
        if (from == 1) return to / 2;
        return from > to ? (c * to) / from : std::min(to - 1, (c * from + from / 2) / std::max(1, from - 1));
    };
    QWidget* next = nullptr;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int step = key == Qt::Key_Left ? -1 : 1;
        for (int c = column + step; c >= 0 && c < grid[row].size() && !next; c += step) next = grid[row][c];
    } else {
        const int step = key == Qt::Key_Up ? -1 : 1;
        for (int r = row + step; r >= 0 && r < grid.size() && !next; r += step) {
            const int c = columnIn(row, r, column);
            next = at(r, c);
            if (!next && c + 1 < grid[r].size()) next = grid[r][c + 1];
        }
    }
    if (next) next->setFocus(Qt::TabFocusReason);
}

}  // namespace vyk
