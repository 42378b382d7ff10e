/*
 * Builds the rows of the gear menu and runs the action of the row the user picks. The two halves
 * are tied together by the value strings: an entry added to the list does nothing until the runner
 * has a branch for the same string. Most actions open a route or await a dialog supplied by the
 * neighbouring screens, while the sync awaits a data pull and reports through the host's snack
 * bars. Callbacks that may be absent are tested before they are called.
 */
#include "application/sale/gear_menu_entries.h"

#include <exception>
#include <stdexcept>

#include "application/manage/manage_hub_cards.h"
#include "application/sale/sale_screen_host.h"
#include "application/sale/sale_screen_neighbours.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// `value` is the key that `runGearMenuValue` compares, not a text for the user, so it must stay
// the same in every language.
GearMenuEntry gearEntry(QString label, const char* value, bool enabled = true) {
    return GearMenuEntry{GearMenuEntry::Kind::entry, std::move(label), QString::fromLatin1(value), enabled};
}

GearMenuEntry gearDivider() { return GearMenuEntry{GearMenuEntry::Kind::divider, {}, {}, false}; }

}  // namespace

std::vector<GearMenuEntry> gearMenuEntries(GearMenuKind kind, const std::optional<Session>& session,
                                           const std::optional<SystemParams>& params,
                                           const SaleScreenNeighbours& neighbours,
                                           const std::function<bool(Permission)>& can) {
    const AppLocalizations& l = appL10n();
    std::vector<GearMenuEntry> rows;
    // The generic store name stands in when there is no session, no location name or an empty one.
    const QString store = session && session->locationName && !session->locationName->isEmpty()
                              ? *session->locationName
                              : l.pick(QStringLiteral("Cửa hàng"), QStringLiteral("Store"), QStringLiteral("Magasin"));
    rows.push_back(GearMenuEntry{GearMenuEntry::Kind::header, store.toUpper(), {}, false});
    rows.push_back(gearDivider());
    const bool normal = kind == GearMenuKind::normalSale;
    // While the parameters are still loading the entry is offered; it is left out once they are
    // known and pro mode is off.
    if (normal && (!params || params->isProModeEnabled())) {
        rows.push_back(gearEntry(
            l.pick(QStringLiteral("Bán chọn sản phẩm"), QStringLiteral("Button Mode"), QStringLiteral("Vente")), "pos"));
    }
    // The entry stays in the menu when its hook is empty, but disabled. Support, version and
    // statistics work the same way.
    rows.push_back(gearEntry(l.pick(QStringLiteral("Quản lý cửa hàng"), QStringLiteral("Manage Store"),
                                    QStringLiteral("Gérer magasin")),
                             "manage", static_cast<bool>(neighbours.openBackOffice)));
    // Every sale screen offers the data screens to whoever may open one of them.
    if (can && !manageHubCards(can, l).empty()) rows.push_back(gearEntry(manageHubTitle(l), "manageData"));
    rows.push_back(gearEntry(l.pick(QStringLiteral("Cài đặt ứng dụng"), QStringLiteral("Setup"),
                                    QStringLiteral("Configuration")),
                             "settings"));
    rows.push_back(gearEntry(l.pick(QStringLiteral("Cập nhật dữ liệu"), QStringLiteral("Synchronize Data"),
                                    QStringLiteral("Synchroniser les données")),
                             "sync"));
    rows.push_back(gearEntry(l.pick(QStringLiteral("Cài đặt in"), QStringLiteral("Printer Setting"),
                                    QStringLiteral("Configuration de l'imprimante")),
                             "print"));
    // Without a session the entry is shown; with one, the viewer's right decides.
    if (!session || session->lookupViewer().canDesignInvoiceTemplate()) {
        rows.push_back(gearEntry(l.pick(QStringLiteral("Thiết kế mẫu hóa đơn"), QStringLiteral("Design invoice template"),
                                        QStringLiteral("Concevoir modèle de facture")),
                                 "template"));
    }
    // Unlike the template entry, this needs a session to be present: without one, neither the
    // table layout nor the statistics entry is added.
    const bool fnb = !normal && session && session->hasFnb();
    if (fnb) {
        rows.push_back(gearEntry(l.pick(QStringLiteral("Sửa sơ đồ bàn"), QStringLiteral("Edit table layout"),
                                        QStringLiteral("Modifier disposition de table")),
                                 "tables"));
    }
    if (!normal) {
        rows.push_back(gearEntry(l.pick(QStringLiteral("Sửa danh sách ưa thích"), QStringLiteral("Edit favourites"),
                                        QStringLiteral("Modifier favoris")),
                                 "favorites"));
    }
    rows.push_back(
        gearEntry(l.pick(QStringLiteral("Hỗ trợ"), QStringLiteral("Support"), QStringLiteral("Assistance")), "support",
                  static_cast<bool>(neighbours.support)));
    rows.push_back(gearEntry(l.pick(QStringLiteral("Phiên bản"), QStringLiteral("Version"), QStringLiteral("Version")),
                             "version", static_cast<bool>(neighbours.version)));
    if (fnb) {
        rows.push_back(gearEntry(
            l.pick(QStringLiteral("Số liệu"), QStringLiteral("Statistics"), QStringLiteral("Statistiques")),
            "statistic", static_cast<bool>(neighbours.statistics)));
    }
    rows.push_back(gearDivider());
    rows.push_back(
        gearEntry(l.pick(QStringLiteral("Thoát"), QStringLiteral("Exit"), QStringLiteral("Quitter")), "logout"));
    return rows;
}

namespace {

// Pulls the master data and reports the outcome. The pos menu asks for a full pull and announces
// it first; the normal sale screen asks for an incremental one and shows a message only at the
// end.
QCoro::Task<void> gearMenuSync(GearMenuKind kind, SaleScreenHost& host, GearMenuServices services) {
    const AppLocalizations& l = appL10n();
    const bool full = kind == GearMenuKind::pos;
    // Taken before the first suspension, so that the check after the await can tell whether the
    // host still exists.
    const auto life = host.lifeToken();
    if (full) {
        host.showSnackBar(l.pick(QStringLiteral("Đang tải lại TOÀN BỘ dữ liệu..."),
                                 QStringLiteral("Re-downloading ALL data..."),
                                 QStringLiteral("Retéléchargement de TOUTES les données...")));
    }
    // Success is judged by this being set, not by its text, so an empty summary still counts as a
    // finished sync.
    std::optional<QString> summary;
    QString error;
    try {
        // Throwing here sends an absent callback down the same path as a failed pull: it is logged
        // and shown as a sync error.
        if (!services.syncAll) throw std::runtime_error("no master-data sync");
        summary = co_await services.syncAll(full);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!summary) {
        // Logged before the host check, so a failure leaves a trace even if the screen was closed
        // during the pull.
        log::warn(full ? QStringLiteral("ui") : log::tag::sale, QStringLiteral("master data sync failed"), error);
    }
    // The user may leave the screen while the pull runs. `host` is a plain reference, so it must
    // not be touched after the await unless this check passes.
    if (!isHostMounted(life, host)) co_return;
    // A new snack bar replaces the progress one.
    if (!summary) {
        host.showSnackBar(l.pick(QStringLiteral("Lỗi đồng bộ: "), QStringLiteral("Sync error: "),
                                 QStringLiteral("Erreur de synchronisation : ")) +
                          error);
    } else if (full) {
        host.showSnackBar(l.pick(QStringLiteral("Đồng bộ xong — "), QStringLiteral("Sync done — "),
                                 QStringLiteral("Synchronisation terminée — ")) +
                          *summary);
    } else {
        host.showSnackBar(l.pick(QStringLiteral("Đã cập nhật dữ liệu"), QStringLiteral("Data updated"),
                                 QStringLiteral("Données mises à jour")));
    }
}

}  // namespace

// `value` and `services` are taken by value because a coroutine keeps its own copies across
// suspensions; references could dangle once the caller has returned. `host` is still a reference
// and has to outlive the awaited dialog.
QCoro::Task<void> runGearMenuValue(GearMenuKind kind, QString value, SaleScreenHost& host, GearMenuServices services) {
    auto go = [&services](const char* route) {
        if (services.go) services.go(QString::fromLatin1(route));
    };
    auto push = [&services](const char* route) {
        if (services.push) services.push(QString::fromLatin1(route));
    };
    // Held as a shared pointer in the coroutine frame, so the neighbours stay alive while one of
    // their dialogs is open.
    const auto neighbours = services.neighbours ? services.neighbours() : nullptr;
    // `hook` is a pointer to member, so one helper serves every dialog and the empty-hook test is
    // written once.
    auto dialog = [&](SaleScreenNeighbours::Dialog SaleScreenNeighbours::*hook) -> QCoro::Task<void> {
        if (!neighbours) co_return;
        // Works on a copy of the hook, so replacing the member while the dialog is open does not
        // destroy the callable being run.
        auto open = (*neighbours).*hook;
        if (open) co_await open(host);
    };
    // The `kind` tests repeat the menu's own conditions: "pos" coming from the pos menu matches no
    // branch and is ignored.
    if (value == u"pos" && kind == GearMenuKind::normalSale) {
        go("/pos");
    } else if (value == u"manage") {
        co_await dialog(&SaleScreenNeighbours::openBackOffice);
    } else if (value == u"manageData") {
        push("/manage");
    } else if (value == u"settings") {
        push("/settings");
    } else if (value == u"sync") {
        co_await gearMenuSync(kind, host, services);
    } else if (value == u"print") {
        push("/settings/print");
    } else if (value == u"template") {
        push("/settings/template");
    } else if (value == u"tables" && kind == GearMenuKind::pos) {
        push("/settings/tables");
    } else if (value == u"favorites" && kind == GearMenuKind::pos) {
        push("/favorites");
    } else if (value == u"support") {
        co_await dialog(&SaleScreenNeighbours::support);
    } else if (value == u"version") {
        co_await dialog(&SaleScreenNeighbours::version);
    } else if (value == u"statistic" && kind == GearMenuKind::pos) {
        co_await dialog(&SaleScreenNeighbours::statistics);
    } else if (value == u"logout") {
        log::info(log::tag::auth, QStringLiteral("logout"));
        // The session goes first, so the sign-in screen starts signed out.
        if (services.signOut) services.signOut();
        go("/login");
    }
}

}  // namespace vyk
