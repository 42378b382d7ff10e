/*
 * Keeps the settings page's unsaved values between the stored document and the widgets. The first
 * stored document fills the held values, edits then touch only those, and saving merges them onto
 * whatever document is stored when the write runs. Typed texts signal only the step from clean to
 * dirty, while switches and choices signal a full refresh. Questions, searches and writes are
 * coroutines that can outlive the screen, so after waiting they check that this object still
 * exists before touching its members.
 */
#include "application/settings/settings_screen_state.h"

#include <QPointer>

#include "core/error_handling.h"
#include <algorithm>
#include <memory>

#include "application/print_settings/print_settings_state.h"
#include "core/template_bill.h"
#include "data/local/upload_holds.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

QString settingsKitchenPrinterLabel(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Máy in bếp"), QStringLiteral("Kitchen printer"), QStringLiteral("Imprimante de cuisine"));
}

QString settingsApiSubtitle(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Chuyển dần sang API JSON mới theo từng nhóm endpoint. Gặp sự cố chỉ cần chuyển lại "
                                 "Legacy — không mất dữ liệu chờ sync."),
                  QStringLiteral("Move to the new JSON API one endpoint group at a time. If anything breaks, switch "
                                 "back to Legacy — nothing waiting to sync is lost."),
                  QStringLiteral("Passez à la nouvelle API JSON groupe d’endpoints par groupe d’endpoints. En cas de "
                                 "problème, revenez à Legacy — rien de ce qui attend la synchronisation n’est perdu."));
}

QString settingsConfirmLabel(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Xác nhận"), QStringLiteral("Confirm"), QStringLiteral("Confirmer"));
}

QString settingsCancelLabel(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"));
}

}  // namespace

SettingsQuestion serverSwitchQuestion(const AppLocalizations& l, bool wanted) {
    SettingsQuestion question;
    question.title = wanted ? l.pick(QStringLiteral("Chuyển sang máy chủ mới (V3)?"),
                                     QStringLiteral("Switch to the new server (V3)?"),
                                     QStringLiteral("Passer au nouveau serveur (V3) ?"))
                            : l.pick(QStringLiteral("Chuyển về hệ máy chủ cũ?"),
                                     QStringLiteral("Switch back to the legacy server?"),
                                     QStringLiteral("Revenir à l’ancien serveur ?"));
    question.message = l.pick(
        QStringLiteral("Toàn bộ nhân viên đang đăng nhập trên máy này sẽ bị đăng xuất và cần đăng nhập lại sau khi "
                       "lưu. Chỉ đổi khi được kỹ thuật viên hướng dẫn."),
        QStringLiteral("Everyone signed in on this machine will be signed out and need to sign in again after you "
                       "save. Only change this when a technician tells you to."),
        QStringLiteral("Toutes les personnes connectées sur cet appareil seront déconnectées et devront se "
                       "reconnecter après l’enregistrement. Ne modifiez ce réglage que sur instruction d’un "
                       "technicien."));
    return question;
}

SettingsScreenState::SettingsScreenState(Dependencies dependencies, SettingsScreenHost& host,
                                         std::optional<QString> section, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)), _host(host), _section(std::move(section)) {
    _v3Expanded = _section == QStringLiteral("server");
}

void SettingsScreenState::setStored(const PosSettings& stored) {
    _stored = stored;
    // Only the first document fills the held values; a later one replaces just `_stored`, so a
    // write from elsewhere cannot overwrite unsaved edits.
    if (!_populated) {
        _populated = true;
        _populating = true;
        _held = heldValuesOf(stored);
        _populating = false;
        emit textsRewritten();
        // Started after the copy, because the reading passes the held printer name along and may
        // replace it.
        startGuarded(reloadPrinters());
    }
    emit changed();
}

void SettingsScreenState::adopt(const SettingsHeldValues& held, bool dirty, bool v3Expanded) {
    // Before the first document, the copy in setStored would overwrite whatever was adopted here,
    // so the call is ignored.
    if (!_populated) return;
    _held = held;
    _dirty = dirty;
    _v3Expanded = _v3Expanded || v3Expanded;
    // While the flag is up, a widget that reports its rewritten text back cannot mark the page
    // dirty, so the dirty state handed over stands.
    _populating = true;
    emit textsRewritten();
    _populating = false;
    emit changed();
}

void SettingsScreenState::markDirty() {
    if (!_populated || _populating || _dirty) return;
    _dirty = true;
    // A typed text changes nothing else the page shows.
    emit dirtyChanged();
}

// Does not compare old and new: picking the current value again also counts as an edit and
// refreshes the page. Before the first document the edit is applied without marking the page
// dirty.
void SettingsScreenState::change(const std::function<void()>& edit) {
    edit();
    if (_populated) _dirty = true;
    emit changed();
}

void SettingsScreenState::setText(SettingsField field, const QString& text) {
    // An unchanged text returns before the dirty mark, so a field that echoes what the state just
    // wrote is not an edit.
    if (_held.text(field) == text) return;
    _held.text(field) = text;
    markDirty();
}

void SettingsScreenState::rewriteText(SettingsField field, const QString& text) {
    if (_held.text(field) == text) return;
    // Held before the signal goes out, so a listener that reads the field gets the new text and
    // its echo ends at the comparison in setText.
    _held.text(field) = text;
    emit textsRewritten();
    markDirty();
}

void SettingsScreenState::setLocaleCode(const QString& code) {
    change([&] { _held.localeCode = normalizeLocaleCode(code); });
}
void SettingsScreenState::setFullscreenSale(bool on) {
    change([&] { _held.fullscreenSale = on; });
}
void SettingsScreenState::setPaperSize(PaperSize paper) {
    change([&] { _held.paperSize = paper; });
}
void SettingsScreenState::setTransport(PrinterTransport transport) {
    change([&] { _held.transport = transport; });
}
void SettingsScreenState::setWindowsPrinterName(const QString& name) {
    change([&] { _held.windowsPrinterName = name; });
}
void SettingsScreenState::setPrintAfterPayment(bool on) {
    change([&] { _held.printAfterPayment = on; });
}
void SettingsScreenState::setAutoPrintOnQrPaid(bool on) {
    change([&] { _held.autoPrintOnQrPaid = on; });
}
void SettingsScreenState::setOpenDrawer(bool on) {
    change([&] { _held.openDrawer = on; });
}
void SettingsScreenState::setLanMode(LanMode mode) {
    change([&] { _held.lanMode = mode; });
}

void SettingsScreenState::expandV3Address() {
    if (_v3Expanded) return;
    _v3Expanded = true;
    emit changed();
}

TemplateType SettingsScreenState::orderTemplateType() const {
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    // No session provider and no session both count as a store without table service and give the
    // order type.
    return session && session->hasFnb() ? TemplateType::temporary : TemplateType::order;
}

QList<PrintTemplateChoice> SettingsScreenState::templateChoices(bool forOrders) const {
    const TemplateType type = forOrders ? orderTemplateType() : TemplateType::invoice;
    // Design availability follows the held paper, not the stored one, so the choices change as
    // soon as another size is picked, before any save.
    const bool design = _stored && hasDesignFor(*_stored, type, _held.paperSize);
    return printTemplateChoices(_held.paperSize, design);
}

PrintTemplateChoice SettingsScreenState::selectedTemplateChoice(bool forOrders) const {
    return selectedPrintTemplateChoice(templateChoices(forOrders),
                                       forOrders ? _held.orderTemplate : _held.invoiceTemplate,
                                       forOrders ? _held.useDesignedOrder : _held.useDesignedInvoice);
}

void SettingsScreenState::chooseTemplate(bool forOrders, const PrintTemplateChoice& choice) {
    change([&] {
        bool& useDesigned = forOrders ? _held.useDesignedOrder : _held.useDesignedInvoice;
        useDesigned = choice.isDesign();
        // Choosing the design leaves the held built-in template alone, so it is not lost while the
        // design is in use. `templ` is read only for a choice that is not a design.
        if (!choice.isDesign()) (forOrders ? _held.orderTemplate : _held.invoiceTemplate) = *choice.templ;
    });
}

bool SettingsScreenState::kitchenFieldEditable() const {
    // The qualifier reaches the free function; unqualified, the name would find this member.
    // Before a document is there, the field counts as editable.
    return !_stored || vyk::kitchenFieldEditable(*_stored);
}

bool SettingsScreenState::modernBackendAvailable() const {
    // Looks at the stored address rather than a held one; an address of spaces alone counts as
    // missing.
    return apiSegmentsEnabled() && _stored && !_stored->apiConfig.modernBaseUrl.trimmed().isEmpty();
}

QList<SettingsSection> SettingsScreenState::sections() const {
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    const UserRole role = session ? session->effectiveRole() : UserRole::cashier;
    return settingsSections(roleCan(role, Permission::switchApiBackend));
}

std::optional<int> SettingsScreenState::initialSectionIndex() const {
    return settingsSectionIndex(sections(), _section);
}

void SettingsScreenState::setActiveSection(int index) {
    // With seven sections, 9 becomes 6 and -1 becomes 0. The list has at least seven entries, so
    // the upper bound cannot fall below the lower, which clamp requires.
    const int clamped = std::clamp(index, 0, static_cast<int>(sections().size()) - 1);
    if (clamped == _activeSection) return;
    _activeSection = clamped;
    emit changed();
}

QString SettingsScreenState::sessionLocationId() const {
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    return session ? session->locationId : QString();
}

QCoro::Task<void> SettingsScreenState::confirmServerSwitch(bool wanted) {
    const AppLocalizations& l = _deps.texts();
    const SettingsQuestion question = serverSwitchQuestion(l, wanted);
    QPointer<SettingsScreenState> self(this);
    const bool yes =
        co_await _host.confirm(question.title, question.message, settingsConfirmLabel(l), settingsCancelLabel(l));
    // The question may outlast the page, so the pointer is tested before `_held` is touched. A no
    // leaves the switch as it was, and a yes changes only the held value until a save.
    if (!self || !yes) co_return;
    change([&] { _held.v3On = wanted; });
}

QCoro::Task<void> SettingsScreenState::confirmApiBackendSwitch(ApiBackend wanted) {
    // No question when the value is already held or while V3 is on, which disables this choice;
    // the new back end also needs a stored address.
    if (wanted == _held.ordersBackend || !apiSegmentsEnabled()) co_return;
    if (wanted == ApiBackend::modern && !modernBackendAvailable()) co_return;
    const AppLocalizations& l = _deps.texts();
    QPointer<SettingsScreenState> self(this);
    const bool yes = co_await _host.confirm(
        l.pick(QStringLiteral("Đổi API backend?"), QStringLiteral("Change the API backend?"),
               QStringLiteral("Changer le backend API ?")),
        settingsApiSubtitle(l), settingsConfirmLabel(l), settingsCancelLabel(l));
    if (!self || !yes) co_return;
    change([&] { _held.ordersBackend = wanted; });
}

QCoro::Task<bool> SettingsScreenState::confirmUploadsLeftBehind(const SettingsHeldValues& held,
                                                                const QString& locationId) {
    if (!_stored || !_deps.holdableUploads) co_return true;
    // A trial merge with the same function the save uses, so the comparison sees the server the
    // save would produce; nothing is written here.
    const PosSettings next = savedSettingsDocument(*_stored, held, locationId);
    if (uploadServerOf(_stored->apiConfig) == uploadServerOf(next.apiConfig)) co_return true;
    const std::int64_t waiting = _deps.holdableUploads();
    if (waiting <= 0) co_return true;
    const AppLocalizations& l = _deps.texts();
    const QString count = QString::number(waiting);
    const QString message =
        l.pick(QStringLiteral("%1 chứng từ chưa gửi tới máy chủ hiện tại; chúng được giữ lại đến khi dùng lại máy chủ đó."),
               QStringLiteral("%1 documents have not reached the current server. They stay here until it is used again."),
               QStringLiteral("%1 documents n’ont pas atteint le serveur actuel ; ils restent ici jusqu’à son retour."))
            .arg(count);
    const QString title = l.pick(QStringLiteral("Đổi máy chủ?"), QStringLiteral("Change the server?"),
                                 QStringLiteral("Changer de serveur ?"));
    co_return co_await _host.confirm(title, message, settingsConfirmLabel(l), settingsCancelLabel(l));
}

QCoro::Task<bool> SettingsScreenState::save() {
    const AppLocalizations& l = _deps.texts();
    // The split runs before the host checks so that they see the host without its port. The
    // rewritten fields stay as they are even when a check or the question then stops the save.
    const HostPortTexts split = splitPortFromHost(
        HostPortTexts{_held.text(SettingsField::printerHost), _held.text(SettingsField::printerPort)});
    if (split.host != _held.text(SettingsField::printerHost).trimmed()) {
        rewriteText(SettingsField::printerHost, split.host);
    }
    rewriteText(SettingsField::printerPort, split.port);

    std::optional<QString> problem;
    // The printer address is checked only for the TCP transport, so a leftover one cannot block a
    // save for another transport. The kitchen host is checked next only if this found nothing,
    // giving one message at a time.
    if (_held.transport == PrinterTransport::tcp) {
        problem = hostError(l, _held.text(SettingsField::printerHost), printerIpAddressLabel(l));
    }
    if (!problem && kitchenFieldEditable()) {
        problem = hostError(l, _held.text(SettingsField::kitchenHost), settingsKitchenPrinterLabel(l));
    }
    if (problem) {
        _host.showSnack(*problem);
        co_return false;
    }

    // The page's fields go onto the document as stored when the write runs,
    // so what changed elsewhere meanwhile (templates, kitchen list) stays.
    const SettingsHeldValues held = _held;
    // Session and held values are read once, before the question, so the upload check and the
    // write work with the same input even if either changes meanwhile.
    const QString locationId = sessionLocationId();
    QPointer<SettingsScreenState> self(this);
    if (!co_await confirmUploadsLeftBehind(held, locationId) || !self) co_return false;
    // The edit runs inside updateSettings, so its results come back through shared storage; the
    // lambda holds its own references and does not depend on this coroutine's locals.
    auto moved = std::make_shared<bool>(false);
    auto written = std::make_shared<PosSettings>();
    PosSettingsNotifier::Edit edit = [held, locationId, moved, written](const PosSettings& stored) {
        PosSettings next = savedSettingsDocument(stored, held, locationId);
        *moved = serverChanged(stored.apiConfig, next.apiConfig);
        *written = next;
        return next;
    };
    QString failure;
    try {
        co_await _deps.updateSettings(std::move(edit));
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // Without a screen there is nobody to tell, but the result still says whether the write
    // succeeded. The `self` test comes first because `_host` is reached through this object.
    if (!self || !_host.isShown()) co_return failure.isEmpty();
    const AppLocalizations& after = _deps.texts();
    if (!failure.isEmpty()) {
        _host.showSnack(printSettingsErrorText(after, failure));
        co_return false;
    }
    _dirty = false;
    emit changed();

    // A moved server ends the save here: the session is dropped, the sign-in screen takes over,
    // and the LAN server is not started.
    if (*moved) {
        log::info(QStringLiteral("auth"), QStringLiteral("logout"));
        if (_deps.signOut) _deps.signOut();
        _host.showSnack(after.pick(QStringLiteral("Đã đổi máy chủ — vui lòng đăng nhập lại"),
                                   QStringLiteral("Server changed — please sign in again"),
                                   QStringLiteral("Serveur modifié — veuillez vous reconnecter")));
        _host.goToSignIn();
        co_return true;
    }

    // Serving starts only after server mode is in the stored document. The written copy is tested
    // rather than `_held`, which may have been edited during the wait.
    if (written->lanMode == LanMode::server && _deps.startLanServer) {
        const bool serving = co_await _deps.startLanServer();
        if (!self || !_host.isShown()) co_return true;
        if (!serving) {
            log::warn(QStringLiteral("lan"), QStringLiteral("LAN server start failed"));
            // The mode falls back here in the held values and below in the stored document, so
            // neither claims a server that is not running. Set directly rather than through
            // setLanMode, it does not mark the page dirty.
            _held.lanMode = LanMode::standalone;
            emit changed();
            try {
                // The second edit starts from the document as stored now and changes only the
                // mode, keeping the fields saved a moment ago.
                co_await _deps.updateSettings([](const PosSettings& stored) {
                    PosSettings next = stored;
                    next.lanMode = LanMode::standalone;
                    return next;
                });
            } catch (...) {
                // A failed fallback write is only logged; the result stays true since the page's
                // fields were written by the first update.
                log::warn(QStringLiteral("lan"), QStringLiteral("standalone after a failed start not saved"),
                          exceptionText(std::current_exception()));
            }
            if (!self || !_host.isShown()) co_return true;
            _host.showSnack(_deps.texts().pick(QStringLiteral("Không thể bật chế độ máy chủ"),
                                               QStringLiteral("Can not start server mode"),
                                               QStringLiteral("Impossible de démarrer le mode serveur")));
            co_return true;
        }
    }
    _host.showSnack(_deps.texts().pick(QStringLiteral("Đã lưu cài đặt"), QStringLiteral("Settings saved"),
                                       QStringLiteral("Configuration sauvegardée")));
    co_return true;
}

QCoro::Task<void> SettingsScreenState::findLanServer() {
    const AppLocalizations& l = _deps.texts();
    _host.showSnack(l.pick(QStringLiteral("Đang dò máy chủ trong mạng LAN..."),
                           QStringLiteral("Scanning the LAN for a server..."),
                           QStringLiteral("Recherche d’un serveur sur le réseau local...")));
    // Only this account's and store's server may answer: another store's
    // beacon on the same network must not be joined.
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    QPointer<SettingsScreenState> self(this);
    std::optional<QString> found;
    if (_deps.findLanServer) {
        // Named first: a temporary built inside a co_await call is destroyed twice by GCC 12.
        QString account = session ? session->accountId : QString();
        QString location = session ? session->locationId : QString();
        found = co_await _deps.findLanServer(std::move(account), std::move(location));
    }
    if (!self || !_host.isShown()) co_return;
    _host.hideSnack();
    const AppLocalizations& after = _deps.texts();
    if (!found) {
        _host.showSnack(after.pick(
            QStringLiteral("Không tìm thấy. Kiểm tra máy chủ đã bật chế độ Máy chủ và cùng mạng."),
            QStringLiteral("Not found. Check that the server machine is set to Server mode and is on the same "
                           "network."),
            QStringLiteral("Introuvable. Vérifiez que la machine serveur est en mode Serveur et sur le même "
                           "réseau.")));
        co_return;
    }
    // Fills the field and marks the page dirty if the address is new; it reaches the stored
    // document only through a save.
    rewriteText(SettingsField::lanHost, *found);
    _host.showSnack(after.pick(QStringLiteral("Tìm thấy máy chủ: "), QStringLiteral("Server found: "),
                               QStringLiteral("Serveur trouvé : ")) +
                    *found);
}

QCoro::Task<void> SettingsScreenState::reloadPrinters() {
    if (!_deps.loadPrinters) co_return;
    // Numbers the readings so that only the newest counts: if the first is still running when the
    // second starts, the counter is 2 and the first, holding 1, is dropped even if it finishes
    // last.
    const int load = ++_printerLoad;
    QPointer<SettingsScreenState> self(this);
    const PrinterList list = co_await _deps.loadPrinters(_held.windowsPrinterName);
    if (!self || load != _printerLoad || !_host.isShown()) co_return;
    // The reading selects a name without counting as an edit.
    _windowsPrinters = list.printers;
    _held.windowsPrinterName = list.selected;
    emit changed();
}

}  // namespace vyk
