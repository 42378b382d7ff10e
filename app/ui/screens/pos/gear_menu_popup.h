#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "application/sale/gear_menu_entries.h"
#include "application/sale/sale_screen_host.h"

class QMenu;

namespace vyk {

class ProviderContainer;

/// The gear menus' pop-up: the store header, dividers and entries of a
/// widget-free list, worked by Up/Down, Enter and Escape as well as by
/// pointer; a disabled entry is greyed. The menu is returned for tests.
QMenu* makeGearMenu(const std::vector<GearMenuEntry>& entries, QWidget* parent);

/// Opens the menu under `anchor`; completes once it closed, with the chosen
/// entry's value or nothing.
QCoro::Task<std::optional<QString>> showGearMenu(QWidget* anchor, std::vector<GearMenuEntry> entries);

/// The pos menu's rows for the signed-in session, as the quick sale and
/// restaurant screens show them.
std::vector<GearMenuEntry> posGearMenuEntries(ProviderContainer& container);

/// Runs a value chosen in the pos menu: routes through `go` and `push`, the
/// pull, sign-out and dialogs over `host`.
QCoro::Task<void> runPosGearMenuValue(ProviderContainer& container, QString value, SaleScreenHost& host,
                                      std::function<void(const QString&)> go, std::function<void(const QString&)> push);

/// The gear button of the quick sale and restaurant screens: its menu
/// (`GearMenuKind::pos`) over the session, and the entries' actions.
class PosGearMenu : public QWidget, public SaleScreenHost {
    Q_OBJECT
public:
    PosGearMenu(ProviderContainer& container, std::function<void(const QString&)> go,
                std::function<void(const QString&)> push, QWidget* parent = nullptr);

    std::vector<GearMenuEntry> entries() const;
    /// Opens the menu and runs the chosen entry.
    QCoro::Task<void> open();
    QCoro::Task<void> run(QString value);

    bool isShown() const override { return isVisible(); }
    void showSnackBar(const QString& text) override;
    QObject* dialogAnchor() override { return this; }
    /// The menu's entries reach no per-screen sale service.
    SaleScreenKind screenKind() const override { return SaleScreenKind::tile; }

private:
    ProviderContainer& _container;
    std::function<void(const QString&)> _go;
    std::function<void(const QString&)> _push;
    QWidget* _button;
};

/// The gear button's tool tip: "Settings".
QString gearMenuToolTip();

}  // namespace vyk
