/*
 * Shows a button with the current language's name and, under it, a hidden panel with an entry for
 * each of two others. The labels come from the device settings through refresh(), which runs at
 * the end of construction and again on each settings change. A click on an entry closes the panel,
 * emits picked() and starts a guarded write; the new labels then come back through the settings
 * watch, not from the click. Opening and closing both go through setOpen(), which also decides
 * where the keyboard focus goes.
 */
#include "ui/screens/login/language_picker.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "application/print_settings/print_settings_state.h"
#include "application/providers/settings_providers.h"
#include "application/settings/settings_field_writes.h"
#include "core/error_handling.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/pos_snack_bar.h"

namespace vyk {

namespace {

const QString kLanguagePickerButtonStyle = QStringLiteral(
    "QPushButton { background: transparent; color: #444444; border: none; border-radius: 0; padding: 0; }"
    "QPushButton:hover { background: rgba(0,0,0,0.06); }"
    "QPushButton:focus { border: 2px solid #F9D134; }");

QPushButton* languagePickerButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(LanguagePicker::kWidth, LanguagePicker::kRowHeight);
    button->setFont(kitFont(16));
    // Reached by Tab, never taken by a click: the keys stay in the form.
    button->setFocusPolicy(kKitControlFocus);
    // Enter presses it as Space does (outside a dialog a push button
    // ignores Enter unless it says otherwise).
    button->setAutoDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

LanguagePicker::LanguagePicker(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("LanguagePicker"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _button = languagePickerButton(QString(), this);
    _button->setObjectName(QStringLiteral("LanguagePickerButton"));
    // The globe: the bundled icon when present, else a drawn one.
    QPixmap globe = kitIcon(QStringLiteral("assets/icons/v1/ic_diacau.png"), QSize(20, 20));
    if (!globe.isNull()) _button->setIcon(QIcon(globe));
    _button->setIconSize(QSize(20, 20));
    // The base sheet is extended, not replaced: the later rule has the same selector, so its
    // colour wins while the hover and focus rules stay.
    _button->setStyleSheet(kLanguagePickerButtonStyle + QStringLiteral("QPushButton { color: #DADADA; }"));
    connect(_button, &QPushButton::clicked, this, [this] { setOpen(!_open); });
    column->addWidget(_button);
    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("LanguagePickerPanel"));
    _panel->setStyleSheet(QStringLiteral("#LanguagePickerPanel { background: #F2F2F2; }"));
    auto* list = new QVBoxLayout(_panel);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            auto* divider = new QFrame(_panel);
            divider->setFixedHeight(9);
            divider->setStyleSheet(QStringLiteral("background: transparent; border-top: 1px solid #595959; "
                                                  "margin-top: 4px;"));
            list->addWidget(divider);
        }
        auto* entry = languagePickerButton(QString(), _panel);
        entry->setObjectName(QStringLiteral("LanguagePickerEntry%1").arg(i));
        entry->setStyleSheet(kLanguagePickerButtonStyle);
        // The code is read at the click, not captured here, because refresh() can give the same
        // button another language later.
        connect(entry, &QPushButton::clicked, this, [this, entry] { choose(entry->property("code").toString()); });
        list->addWidget(entry);
        _entries << entry;
    }
    column->addWidget(_panel);
    _panel->hide();
    container.read(posSettingsProvider).start();
    _settingsWatch = container.listen(posSettingsProvider, [this](PosSettingsNotifier&) { refresh(); });
    refresh();
}

QString LanguagePicker::currentCode() const {
    // The pointer is null while the settings have no value; normalizeLocaleCode() then gets no
    // code and decides what to show.
    const PosSettings* value = _container.read(posSettingsProvider).value();
    return normalizeLocaleCode(value ? std::optional<QString>(value->localeCode) : std::nullopt);
}

void LanguagePicker::refresh() {
    const QString code = currentCode();
    _button->setText(QStringLiteral("  ") + localeDisplayName(code));
    const QStringList others = otherLocaleCodes(code);
    for (int i = 0; i < _entries.size() && i < others.size(); ++i) {
        _entries[i]->setText(localeDisplayName(others[i]));
        _entries[i]->setProperty("code", others[i]);
    }
}

void LanguagePicker::setOpen(bool open) {
    if (_open == open) return;
    // Taken before the panel is hidden: Qt moves the focus off a widget that is being hidden, and
    // the test would then miss that the keys were in the list.
    const QWidget* focus = QApplication::focusWidget();
    const bool byKeys = focus && (focus == this || isAncestorOf(focus));
    _open = open;
    _panel->setVisible(open);
    // The sign-in page places this picker outside its layouts, so it must take its new height
    // itself; raised, the open panel covers the form.
    adjustSize();
    raise();
    // Opened by keys, the list takes them (its arrows, Escape); opened with
    // the mouse, they stay where the cashier types.
    if (!byKeys) return;
    if (open && !_entries.isEmpty()) _entries.first()->setFocus();
    if (!open && _button->isVisible()) _button->setFocus();
}

void LanguagePicker::choose(const QString& code) {
    setOpen(false);
    emit picked();
    // The picker may be gone before the write ends, for example when its page is closed. The
    // pointer is then null and a failure is not shown.
    QPointer<LanguagePicker> self(this);
    ProviderContainer* c = &_container;
    // The values go in as parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while captures would die with this temporary lambda at the first suspension.
    startGuarded([](ProviderContainer* c, QString code, QPointer<LanguagePicker> self) -> QCoro::Task<> {
        const std::optional<QString> failure = co_await writeLocaleCode(
            [c](PosSettingsNotifier::Edit edit) { return c->read(posSettingsProvider).update(std::move(edit)); },
            code);
        if (failure && self) PosSnackBar::show(self->window(), printSettingsErrorText(appL10n(), *failure));
    }(c, code, self));
}

void LanguagePicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _open) {
        setOpen(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vyk
