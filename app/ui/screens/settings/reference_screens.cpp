/*
 * Builds two pages of the settings: the list of devices and the list of keyboard shortcuts. Both
 * put a header with a back button over a scrolled column of rows made by the helpers at the top,
 * and both leave by that button or by Escape. On the device page, rows either open a route through
 * the Navigation callbacks, only inform, or carry the cash drawer switch. That switch writes
 * through posSettingsProvider, and the listener on the same provider brings the stored value back
 * through refresh(). The shortcut page is filled once in its constructor and keeps no state but
 * its leave callback.
 */
#include "ui/screens/settings/reference_screens.h"

#include <QMouseEvent>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "application/print_settings/print_settings_state.h"
#include "application/providers/settings_providers.h"
#include "application/settings/hotkey_reference.h"
#include "application/settings/settings_field_writes.h"
#include "core/error_handling.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/settings/settings_kit.h"
#include "ui/widgets/kit_scroll_frame.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_switch.h"

namespace vyk {

namespace {

QLabel* referenceText(const QString& text, qreal size, QFont::Weight weight, const QString& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(size, weight));
    label->setWordWrap(true);
    // Only colours go into the style sheet, which leaves the font to setFont() above; the
    // transparent background lets the page show through.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

// Takes over content, which the callers create without a parent: setWidget() makes it a child of
// the scroll area. As the content follows the viewport's width, long texts wrap, and no horizontal
// bar is needed.
QScrollArea* referenceScroll(QWidget* content, QWidget* parent) {
    // Text only: the frame is the Tab stop that scrolls it by keys.
    auto* scroll = new KitScrollFrame(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The name lets the style sheet match this one widget; a rule without a selector would also
    // reach the labels and buttons inside.
    content->setObjectName(QStringLiteral("referenceContent"));
    content->setStyleSheet(QStringLiteral("#referenceContent { background: transparent; }"));
    scroll->setWidget(content);
    return scroll;
}

/// A device entry that opens its page when tapped anywhere, not only on its
/// chevron (the chevron stays the keyboard's way in).
class DeviceEntryRow : public QWidget {
public:
    DeviceEntryRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        // A row without a handler keeps the normal cursor and passes its mouse events on, so it
        // does not look or act like something to tap.
        if (_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (_onTap && event->button() == Qt::LeftButton) {
            // Taking the press here keeps it from travelling up to the parent widgets. A press on
            // the title or subtitle gets here too, since a plain text label leaves it unhandled.
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a release inside the row counts, so the user can still cancel by dragging off it
        // before letting go.
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            event->accept();
            // The event is accepted before the handler runs, and no member is used after it,
            // because the handler may lead to another page.
            _onTap();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

/// One entry of the device page: tile, title, grey subtitle, then a trailing
/// control or a chevron button that opens a page; `onTap`, when given, runs
/// on a tap anywhere on the entry.
QWidget* deviceEntry(const QString& mark, const QColor& accent, const QString& title, const QString& subtitle,
                     QWidget* trailing, QWidget* parent, std::function<void()> onTap = {}) {
    auto* row = new DeviceEntryRow(std::move(onTap), parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(14);
    // Aligned to the top so that the icon stays beside the title when the subtitle wraps to
    // several lines.
    layout->addWidget(settingsIconTile(mark, accent, 36, row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(referenceText(title, 15, QFont::DemiBold, QStringLiteral("#EDEDED"), row));
    // The drawer row passes an empty subtitle; skipping the label avoids a blank line under its
    // title.
    if (!subtitle.isEmpty()) texts->addWidget(referenceText(subtitle, 13, QFont::Normal, QStringLiteral("#9A9A9A"), row));
    // The stretch gives the texts all the spare width, which pushes the trailing control to the
    // right edge.
    layout->addLayout(texts, 1);
    if (trailing) {
        // The trailing control arrives without a parent and belongs to the row from here on. Null
        // is allowed and leaves the texts the full width.
        trailing->setParent(row);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

QFrame* referenceDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #3D3D3D;"));
    return line;
}

// Made without a parent, for deviceEntry() to adopt. The callers give the same function to the
// button and to the row, so keyboard and pointer open the same page.
V1Button* chevronButton(const QString& name, std::function<void()> open) {
    V1ButtonStyle style;
    style.minWidth = 44;
    auto* button = new V1Button(QStringLiteral("›"), std::move(open), style);
    button->setObjectName(name);
    return button;
}

}  // namespace

// Shared by both pages, so the bar and its back button carry the same object names on each; a
// lookup by name should start from the page.
QWidget* settingsPageHeader(const QString& title, std::function<void()> back, QWidget* parent) {
    return makePageHeader({.name = QStringLiteral("SettingsPageHeader"),
                           .backName = QStringLiteral("settingsPageBack"),
                           .title = title,
                           .back = std::move(back)},
                          parent)
        .bar;
}

// The order matters: the rows are built first, because refresh() writes to _drawer and runs both
// from the listener and at the end of this constructor.
DeviceSettingsScreen::DeviceSettingsScreen(ProviderContainer& container, Navigation navigation, QWidget* parent)
    : QWidget(parent), _container(container), _navigation(std::move(navigation)) {
    setObjectName(QStringLiteral("DeviceSettingsScreen"));
    applyPageBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(settingsPageHeader(
        pickText(QStringLiteral("Tích hợp thiết bị"), QStringLiteral("Peripherals setting"),
                 QStringLiteral("Configuration des périphériques")),
        [this] {
            // Navigation callbacks may be unset and are tested at the time of the call; without
            // one the button does nothing.
            if (_navigation.leave) _navigation.leave();
        },
        this));
    // Makes a handler for a route. The inner function copies the route, as the parameter is gone
    // by the time the row is tapped.
    const auto opener = [this](const QString& route) {
        return [this, route] {
            if (_navigation.push) _navigation.push(route);
        };
    };
    const std::function<void()> openPrint = opener(QStringLiteral("/settings/print"));
    const std::function<void()> openDisplay = opener(QStringLiteral("/customer-display"));
    // Has no parent yet; referenceScroll() hands it to the scroll area once the rows are in.
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 8, 0, 8);
    list->setSpacing(0);
    list->addWidget(
        deviceEntry(QStringLiteral("P"), QColor(0xF97316),
                    pickText(QStringLiteral("Máy in hóa đơn / bếp"), QStringLiteral("Receipt / kitchen printer"),
                             QStringLiteral("Imprimante de tickets / cuisine")),
                    pickText(QStringLiteral("Khổ giấy, mẫu in, máy in TCP/USB"),
                             QStringLiteral("Paper size, templates, TCP/USB printer"),
                             QStringLiteral("Format papier, modèles, imprimante TCP/USB")),
                    chevronButton(QStringLiteral("devicesPrinter"), openPrint), content, openPrint));
    list->addWidget(referenceDivider(content));
    // The true is only a starting value: refresh() replaces it with the setting before the
    // constructor ends.
    _drawer = new V1Switch(true, [this](bool on) {
        ProviderContainer* c = &_container;
        // The page may close while the write is pending. The guarded pointer then turns null,
        // while the write itself goes on through the container.
        QPointer<DeviceSettingsScreen> self(this);
        // The coroutine gets its values as parameters, which are copied into its frame. Captures
        // would live in the temporary lambda object, which is gone after the first suspension.
        startGuarded([](ProviderContainer* c, bool on, QPointer<DeviceSettingsScreen> self) -> QCoro::Task<> {
            const std::optional<QString> failure = co_await writeOpenDrawer(
                [c](PosSettingsNotifier::Edit edit) { return c->read(posSettingsProvider).update(std::move(edit)); },
                on);
            // The write answers a failure code or nothing; the message needs the page as its
            // anchor, so it is dropped when the page has closed.
            if (failure && self) PosSnackBar::show(self, printSettingsErrorText(appL10n(), *failure));
        }(c, on, self));
    });
    _drawer->setObjectName(QStringLiteral("devicesDrawer"));
    // Without a tap handler, only the switch itself changes the setting; a tap on the title does
    // nothing.
    list->addWidget(deviceEntry(QStringLiteral("₫"), QColor(0x10B981),
                                pickText(QStringLiteral("Mở két tiền khi in"), QStringLiteral("Open cash drawer when printing"),
                                         QStringLiteral("Ouvrir le tiroir-caisse à l’impression")),
                                {}, _drawer, content));
    list->addWidget(referenceDivider(content));
    // Purely informative, like the scale below: no trailing control and no handler, as the text
    // itself tells how to use the scanner.
    list->addWidget(deviceEntry(
        QStringLiteral("▥"), QColor(0x0EA5E9),
        pickText(QStringLiteral("Máy quét mã vạch"), QStringLiteral("Barcode scanner"),
                 QStringLiteral("Lecteur de code-barres")),
        pickText(QStringLiteral("Cắm máy quét USB (chế độ bàn phím) và quét vào ô tìm kiếm — bật \"Tự động\" để tự "
                                "thêm vào đơn."),
                 QStringLiteral("Plug in a USB scanner (keyboard mode) and scan into the search box — turn on "
                                "\"Auto\" to add items automatically."),
                 QStringLiteral("Branchez un lecteur USB (mode clavier) et scannez dans le champ de recherche — "
                                "activez « Auto » pour ajouter automatiquement.")),
        nullptr, content));
    list->addWidget(referenceDivider(content));
    list->addWidget(deviceEntry(
        QStringLiteral("⚖"), QColor(0x8B5CF6),
        pickText(QStringLiteral("Cân điện tử"), QStringLiteral("Electronic scale"), QStringLiteral("Balance électronique")),
        pickText(QStringLiteral("Quét mã cân (mã vạch chứa khối lượng) vào ô tìm kiếm như sản phẩm thường."),
                 QStringLiteral("Scan the scale barcode (it carries the weight) into the search box like any other "
                                "product."),
                 QStringLiteral("Scannez le code de la balance (il contient le poids) dans le champ de recherche comme "
                                "un produit ordinaire.")),
        nullptr, content));
    list->addWidget(referenceDivider(content));
    // The same openDisplay goes to the chevron and to the row, as with the printer entry above.
    list->addWidget(deviceEntry(QStringLiteral("▭"), QColor(0x14B8A6),
                                pickText(QStringLiteral("Màn hình phụ cho khách"), QStringLiteral("Customer display"),
                                         QStringLiteral("Écran client")),
                                pickText(QStringLiteral("Mở cửa sổ hiển thị tổng tiền cho khách"),
                                         QStringLiteral("Open a window showing the total for the customer"),
                                         QStringLiteral("Ouvrir une fenêtre affichant le total pour le client")),
                                chevronButton(QStringLiteral("devicesCustomerDisplay"), openDisplay), content,
                                openDisplay));
    // Takes up the spare height, so that the rows stay together at the top of a tall window.
    list->addStretch(1);
    outer->addWidget(referenceScroll(content, this), 1);

    container.read(posSettingsProvider).start();
    _settingsWatch = container.listen(posSettingsProvider, [this](PosSettingsNotifier&) { refresh(); });
    // Called outright so that the switch is right at once, without relying on the listener to
    // report the value that is already there.
    refresh();
}

void DeviceSettingsScreen::refresh() {
    // Reads the provider instead of taking the listener's argument, so the constructor and the
    // listener can share this method.
    _drawer->setValue(_container.read(posSettingsProvider).valueOrDefault().openDrawer);
}

void DeviceSettingsScreen::keyPressEvent(QKeyEvent* event) {
    // Key events that a focused child leaves unhandled come up to the page, so Escape works from
    // the rows as well. It is accepted even without a leave callback and so goes no further.
    if (event->key() == Qt::Key_Escape) {
        if (_navigation.leave) _navigation.leave();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

HotkeysScreen::HotkeysScreen(std::function<void()> leave, QWidget* parent) : QWidget(parent), _leave(std::move(leave)) {
    setObjectName(QStringLiteral("HotkeysScreen"));
    applyPageBackground(this);
    // The texts are looked up once, here; a page already open keeps the language it was built in.
    const AppLocalizations& l = appL10n();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(settingsPageHeader(
        hotkeysTitle(l),
        [this] {
            if (_leave) _leave();
        },
        this));
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(6);
    for (const HotkeySection& section : hotkeySections(l)) {
        list->addWidget(referenceText(section.heading, 16, QFont::Bold, QStringLiteral("#EDEDED"), content));
        for (const HotkeyEntry& entry : section.entries) {
            // Has no parent until addLayout() below; the labels are already children of content,
            // where the layout places them.
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            auto* cap = new QLabel(entry.key, content);
            QFont mono(QStringLiteral("monospace"));
            // Where no font is called "monospace", the hint makes Qt pick a fixed-pitch one
            // instead.
            mono.setStyleHint(QFont::Monospace);
            mono.setBold(true);
            mono.setPixelSize(13);
            cap->setFont(mono);
            // Keeps the descriptions in one column while the caps need no more than 90 pixels.
            // Each row is a layout of its own, so a longer key shifts only its own description.
            cap->setMinimumWidth(90);
            cap->setAlignment(Qt::AlignCenter);
            cap->setStyleSheet(QStringLiteral("color: #EDEDED; border: 1px solid #7F7F7F; border-radius: 6px; "
                                              "padding: 6px 10px;"));
            row->addWidget(cap);
            row->addWidget(referenceText(entry.description, 14, QFont::Normal, QStringLiteral("#EDEDED"), content), 1);
            list->addLayout(row);
        }
        // Added after the last section too, which sets the closing note apart from the shortcuts.
        list->addSpacing(20);
    }
    list->addWidget(referenceText(hotkeyClosingNote(l), 13, QFont::Normal, QStringLiteral("#9A9A9A"), content));
    list->addStretch(1);
    outer->addWidget(referenceScroll(content, this), 1);
}

void HotkeysScreen::keyPressEvent(QKeyEvent* event) {
    // Same rule as on the device page: Escape is taken here with or without a callback, and other
    // keys go to the base class.
    if (event->key() == Qt::Key_Escape) {
        if (_leave) _leave();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vyk
