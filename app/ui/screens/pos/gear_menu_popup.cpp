/*
 * Builds the gear menu from a list of rows, waits for it to close and runs the value picked.
 * PosGearMenu::open() leads through it: entries() reads the rows, showGearMenu() suspends until
 * the pop-up is gone, and run() hands the value to SaleScreenMenus with the widget itself as host.
 * The value travels in the action's data, so labels can be translated freely. Since the widget may
 * be destroyed while the menu is open, open() checks for that before it touches a member again.
 */
#include "ui/screens/pos/gear_menu_popup.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "application/container/provider_container.h"
#include "application/sale/sale_screen_menus.h"
#include "application/sale/sale_screen_neighbours.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

QString gearMenuToolTip() {
    return pickText(QStringLiteral("Cài đặt"), QStringLiteral("Settings"), QStringLiteral("Configuration"));
}

QMenu* makeGearMenu(const std::vector<GearMenuEntry>& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("gear-menu"));
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: #232323; color: white; border: 2px solid #555; padding: 4px; font-size: 14px; }"
        "QMenu::item { padding: 8px 28px 8px 16px; }"
        "QMenu::item:selected { background: #0A84FF; color: white; }"
        "QMenu::item:disabled { color: #777; }"
        "QMenu::separator { height: 1px; background: #555; margin: 4px 8px; }"));
    QAction* firstEntry = nullptr;
    for (const GearMenuEntry& entry : entries) {
        switch (entry.kind) {
            case GearMenuEntry::Kind::divider: menu->addSeparator(); break;
            case GearMenuEntry::Kind::header: {
                QAction* header = menu->addAction(entry.label);
                QFont bold = header->font();
                bold.setBold(true);
                header->setFont(bold);
                // A disabled action can't be triggered, so the header never ends up as the chosen
                // value.
                header->setEnabled(false);
                break;
            }
            case GearMenuEntry::Kind::entry: {
                QAction* action = menu->addAction(entry.label);
                // showGearMenu() reads the choice back from here.
                action->setData(entry.value);
                action->setEnabled(entry.enabled);
                if (!firstEntry && entry.enabled) firstEntry = action;
                break;
            }
        }
    }
    // The keyboard starts on the first entry, not on the store's name.
    if (firstEntry) menu->setActiveAction(firstEntry);
    return menu;
}

QCoro::Task<std::optional<QString>> showGearMenu(QWidget* anchor, std::vector<GearMenuEntry> entries) {
    // The menu is a child of the anchor and dies with it, possibly during the wait below; the
    // guarded pointer then turns null.
    QPointer<QMenu> menu = makeGearMenu(entries, anchor);
    // Stays empty when the menu closes without a choice. It is shared with the handler, so both
    // see the same slot.
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(menu, &QMenu::triggered, menu, [chosen](QAction* action) { *chosen = action->data().toString(); });
    // The choice is signalled after the menu hides: finish on the next turn.
    // The awaiter waits on a timer of its own: a wait on the menu's own
    // destroyed signal is never resumed.
    auto closed = std::make_unique<QTimer>();
    // A single shot of zero length fires on the next pass of the event loop, by when the triggered
    // handler has stored the choice.
    closed->setSingleShot(true);
    closed->setInterval(0);
    QTimer* closedTimer = closed.get();
    QObject::connect(menu, &QMenu::aboutToHide, closedTimer, [closedTimer] { closedTimer->start(); });
    // Covers an anchor deleted under the open menu; without it the wait might never end.
    QObject::connect(menu, &QObject::destroyed, closedTimer, [closedTimer] { closedTimer->start(); });
    // Lines up the right edges, just below the anchor: a 44 px button and a 200 px menu give x =
    // -156. popup() returns at once, so the wait starts before the timer can fire.
    menu->popup(anchor->mapToGlobal(QPoint(anchor->width() - menu->sizeHint().width(), anchor->height())));
    co_await qCoro(closedTimer, &QTimer::timeout);
    if (menu) menu->deleteLater();
    auto value = *chosen;
    co_return value;
}

std::vector<GearMenuEntry> posGearMenuEntries(ProviderContainer& container) {
    // No routes are given, since this asks for the rows and runs none of them.
    return SaleScreenMenus(NormalSaleState::dependenciesOf(container), {}).gearEntries(GearMenuKind::pos);
}

// The value and the two functions are copied into the coroutine, but the container and the host
// are held by reference: both must outlive the action, dialogs included.
QCoro::Task<void> runPosGearMenuValue(ProviderContainer& container, QString value, SaleScreenHost& host,
                                      std::function<void(const QString&)> go, std::function<void(const QString&)> push) {
    const SaleScreenMenus menus(NormalSaleState::dependenciesOf(container), SaleScreenRoutes{std::move(go), std::move(push)});
    co_await menus.runGear(GearMenuKind::pos, value, host);
}

PosGearMenu::PosGearMenu(ProviderContainer& container, std::function<void(const QString&)> go,
                         std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent), _container(container), _go(std::move(go)), _push(std::move(push)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    V1ButtonStyle style;
    style.minWidth = 44;
    style.fontSize = 18;
    auto* button = new V1Button(QStringLiteral("⚙"), [this] { open(); }, style);
    button->setObjectName(QStringLiteral("pos-gear"));
    button->setToolTip(gearMenuToolTip());
    layout->addWidget(button);
    _button = button;
}

void PosGearMenu::showSnackBar(const QString& text) { PosSnackBar::show(this, text); }

std::vector<GearMenuEntry> PosGearMenu::entries() const { return posGearMenuEntries(_container); }

QCoro::Task<void> PosGearMenu::open() {
    // Watches this widget over the wait; after it, members may be read only if the pointer still
    // holds.
    QPointer<PosGearMenu> self(this);
    const auto rows = entries();
    const auto value = co_await showGearMenu(_button, rows);
    // No value means the menu was closed without a choice; no self means the widget went away
    // meanwhile.
    if (!value || !self) co_return;
    co_await run(*value);
}

QCoro::Task<void> PosGearMenu::run(QString value) {
    co_await runPosGearMenuValue(_container, std::move(value), *this, _go, _push);
}

}  // namespace vyk
