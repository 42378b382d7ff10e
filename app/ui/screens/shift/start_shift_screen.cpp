/*
 * Builds the page that takes the opening cash and starts a shift, and keeps its widgets in step
 * with a state object. Typing, keypad presses, Return and the buttons only call into that state;
 * its changed signal then runs bind, which copies the amount, the error and the busy flag back to
 * the widgets. The constructor creates the state first, since the labels read from it, then the
 * widgets, then the handlers, and finally calls bind once for the initial picture.
 */
#include "ui/screens/shift/start_shift_screen.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "application/shift/shift_texts.h"
#include "application/shift/start_shift_state.h"
#include "core/date_formats.h"
#include "domain/date_time.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

constexpr int kStartShiftCardWidth = 460;

// The label gets stretch 0 and the value stretch 1, so the value takes the leftover width and sits
// against the right edge.
QWidget* startShiftInfoRow(const QString& label, const QString& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* left = new KitElidedLabel(label, kitFont(14), QColor::fromRgba(theme_colors::kHint), row);
    auto* right = new KitElidedLabel(value, kitFont(14, QFont::DemiBold), Qt::white, row, Qt::AlignRight);
    layout->addWidget(left, 0);
    layout->addWidget(right, 1);
    return row;
}

// The press handler may be empty at creation, as the screen sets it later. Expanding in both
// directions lets a key fill its grid cell and lets backspace grow beside the rows of digits.
V1Button* startShiftKey(const QString& caption, std::function<void()> press, QWidget* parent) {
    V1ButtonStyle style;
    style.height = 52;
    style.minWidth = 40;
    style.fontSize = 20;
    style.fontWeight = QFont::Bold;
    auto* key = new V1Button(caption, std::move(press), style, parent);
    key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return key;
}

}  // namespace

StartShiftScreen::StartShiftScreen(ProviderContainer& container, QString error,
                                   std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StartShiftScreen"));
    applyPageBackground(this);
    // Made before any other child because the store and employee names below are read from it. It
    // is parented to the screen and so is deleted with it.
    _state = new StartShiftState(container, std::move(error), std::move(navigate), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area draws no focus of its own: Tab passes it by.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("StartShiftPage"));
    page->setStyleSheet(QStringLiteral("#StartShiftPage { background: #151515; }"));
    scroll->setWidget(page);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 16, 16, 16);

    auto* card = new QWidget(page);
    card->setObjectName(QStringLiteral("StartShiftCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#StartShiftCard { background: #232323; border: 1px solid #4B4B4B; border-radius: 12px; }"));
    card->setMaximumWidth(kStartShiftCardWidth);
    // The Maximum policy keeps the card from growing taller than its size hint; the equal
    // stretches above and below then centre it on a tall page.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    pageLayout->addStretch(1);
    pageLayout->addWidget(card, 0, Qt::AlignHCenter);
    pageLayout->addStretch(1);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(12);

    auto* storeRow = new QHBoxLayout;
    storeRow->addWidget(new KitElidedLabel(_state->storeName(), kitFont(15, QFont::DemiBold), Qt::white, card), 1);
    _logout = new V1Button(ShiftTexts::logOut(), {}, {}, card);
    _logout->setObjectName(QStringLiteral("StartShiftLogout"));
    storeRow->addWidget(_logout);
    layout->addLayout(storeRow);

    auto* title = new QLabel(ShiftTexts::beginTitle(), card);
    title->setFont(kitFont(22, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title->setWordWrap(true);
    layout->addWidget(title);
    // The wrap width is the card's maximum less its side margins: 460 - 24 - 24 = 412. Change the
    // 48 together with the margins of the card's layout.
    layout->addWidget(kitProse(ShiftTexts::beginExplanation(), 14, kStartShiftCardWidth - 48, card));
    layout->addWidget(startShiftInfoRow(ShiftTexts::employee(), _state->employeeName(), card));
    // The time is read once while the screen is built and does not advance while it stays open.
    layout->addWidget(startShiftInfoRow(
        ShiftTexts::dateAndTime(), dateTimeFormat(appL10n().localeName()).format(DateTime::now()), card));

    auto* fieldLabel = new QLabel(ShiftTexts::openingAmountLabel(), card);
    fieldLabel->setFont(kitFont(13));
    fieldLabel->setStyleSheet(QStringLiteral("color: #9A9A9A; background: transparent;"));
    layout->addWidget(fieldLabel);
    _field = new QLineEdit(card);
    _field->setObjectName(QStringLiteral("StartShiftAmount"));
    _field->setStyleSheet(v1FieldStyleSheet(false));
    _field->setFont(moneyStyle(24).font);
    _field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _field->setMinimumHeight(52);
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Limits typing to digits, dots and commas but does not check that they form a number: "1.2,3"
    // passes. The empty text matches too, so Return still emits returnPressed on an empty field,
    // which a validator would otherwise hold back.
    _field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), _field));
    fieldLabel->setBuddy(_field);
    layout->addWidget(_field);

    auto* keypad = new QHBoxLayout;
    keypad->setSpacing(8);
    auto* digits = new QGridLayout;
    digits->setSpacing(8);
    const QStringList captions{"7", "8", "9", "4", "5", "6", "1", "2", "3", "000", "0", "."};
    // Fills the grid row by row, three to a row: "7" at index 0 lands in row 0, column 0, and
    // "000" at index 9 in row 3, column 0. The caption is also what a press sends to the state, so
    // changing one changes the input.
    for (int i = 0; i < captions.size(); ++i) {
        auto* key = startShiftKey(captions[i], {}, card);
        key->setObjectName(QStringLiteral("StartShiftKey_") + captions[i]);
        digits->addWidget(key, i / 3, i % 3);
        _keys.push_back(key);
    }
    auto* backspace = startShiftKey(QStringLiteral("⌫"), {}, card);
    backspace->setObjectName(QStringLiteral("StartShiftBackspace"));
    // Backspace must stay the last entry: the wiring below treats the entries before it as
    // character keys and takes the last one for deletion.
    _keys.push_back(backspace);
    // The two numbers are stretch factors, not pixels: the digits get 261 parts of 379, about 69
    // percent of the width, and backspace the rest.
    keypad->addLayout(digits, 261);
    keypad->addWidget(backspace, 118);
    layout->addLayout(keypad);

    _error = new QLabel(card);
    _error->setObjectName(QStringLiteral("StartShiftError"));
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignCenter);
    _error->setStyleSheet(QStringLiteral("color: #FF6B4A; background: transparent;"));
    _error->setFont(kitFont(14, QFont::DemiBold));
    layout->addWidget(_error);

    V1ButtonStyle startStyle;
    startStyle.height = 48;
    startStyle.fontSize = 16;
    startStyle.fontWeight = QFont::Bold;
    _start = new V1Button(ShiftTexts::begin(), {}, startStyle, card);
    _start->setObjectName(QStringLiteral("StartShiftBegin"));
    layout->addWidget(_start);

    // Stops one short of the end to leave out backspace. With 13 keys, i runs from 0 to 11.
    // Writing i + 1 < size instead of i < size - 1 avoids unsigned wraparound if the list were
    // empty.
    for (std::size_t i = 0; i + 1 < _keys.size(); ++i) {
        const QString caption = _keys[i]->text();
        _keys[i]->setOnPressed([this, caption] { _state->_tapKey(caption); });
    }
    _keys.back()->setOnPressed([this] { _state->_backspace(); });
    _logout->setOnPressed([this] { _state->_logout(); });
    _start->setOnPressed([this] { _state->_start(); });

    // textEdited fires for the user's edits only, not for setText, so the text that bind writes
    // does not come back here as new input.
    connect(_field, &QLineEdit::textEdited, this, [this](const QString& text) { _state->_setRaw(text); });
    connect(_field, &QLineEdit::returnPressed, this, [this] { _state->_start(); });
    connect(_state, &StartShiftState::changed, this, [this] { bind(); });
    // Where the keyboard goes when a gate shows this screen after its own page.
    _field->setProperty("v1Autofocus", true);
    // Nothing has announced a change yet, so this first call fills in the field, the error and the
    // enabled states.
    bind();
    _field->setFocus();
}

// Also works before the screen is shown: isVisible is false then, but text already set in the
// label is still returned.
QString StartShiftScreen::errorText() const {
    return _error->isVisible() || !_error->text().isEmpty() ? _error->text() : QString();
}

// Copies the whole state to the widgets and is safe to repeat, since it derives everything from
// the state except the focus, which depends on the previous busy value.
void StartShiftScreen::bind() {
    const bool busy = _state->busy();
    const QString shown = _state->display();
    // Written only when it differs, because setText moves the cursor to the end and would disturb
    // someone editing in the middle. When the state shows the text differently from how it was
    // typed, the cursor does go to the end.
    if (_field->text() != shown) {
        _field->setText(shown);
        _field->setCursorPosition(int(shown.size()));
    }
    _field->setReadOnly(busy);
    _field->setEnabled(!busy);
    // An open attempt took the focus away (the field was disabled): give it back.
    if (_wasBusy && !busy && isVisible()) _field->setFocus();
    // Updated after the comparison above, so the focus returns only on the step from busy to idle
    // and not on later changes.
    _wasBusy = busy;
    // Handlers are set once; a handler replaced while it runs would be freed
    // under its own feet. Busy only disables.
    for (auto* key : _keys) key->setEnabled(!busy);
    _logout->setEnabled(!busy);
    // The state alone decides whether starting is possible; the caption below follows the busy
    // flag separately.
    _start->setEnabled(_state->canStart());
    _start->setText(busy ? QStringLiteral("…") : ShiftTexts::begin());
    _error->setText(_state->error());
    _error->setVisible(!_state->error().isEmpty());
}

}  // namespace vyk
