#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "application/print_settings/printer_config_ops.h"
#include "application/settings/settings_held_values.h"
#include "application/settings/settings_page_layout.h"
#include "core/pos_settings_notifier.h"
#include "core/print_template_choice.h"
#include "core/session.h"

namespace vyk {

class AppLocalizations;
enum class TemplateType;

/// What only the settings screen can do for its state.
class SettingsScreenHost {
public:
    virtual ~SettingsScreenHost() = default;
    virtual void showSnack(const QString& text) = 0;
    virtual void hideSnack() = 0;
    /// The kit's yes/no question; yes only for the yes button.
    virtual QCoro::Task<bool> confirm(QString title, QString message, QString yes, QString no) = 0;
    /// Replaces the pages shown by the sign-in screen.
    virtual void goToSignIn() = 0;
    /// False once the screen has gone.
    virtual bool isShown() const = 0;
};

/// The settings page without its widgets: the held values copied once from
/// the stored document, the dirty mark, the two questions before a server
/// change, the LAN server search and the save, which writes its fields onto
/// the document as stored at that moment.
class SettingsScreenState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        /// Applies an edit to the stored document (PosSettingsNotifier::update).
        std::function<QCoro::Task<void>(PosSettingsNotifier::Edit)> updateSettings{};
        /// The texts of the current language.
        std::function<const AppLocalizations&()> texts{};
        /// The signed-in session; none when signed out.
        std::function<std::optional<Session>()> session{};
        /// Drops the token and the session (the server moved).
        std::function<void()> signOut{};
        /// The first LAN server of the account and store heard, or none.
        std::function<QCoro::Task<std::optional<QString>>(QString, QString)> findLanServer{};
        /// Starts serving after server mode was saved; false when it could not.
        /// Unset: nothing to wait for.
        std::function<QCoro::Task<bool>()> startLanServer{};
        /// The installed printers for the held name; unset: none are read.
        std::function<QCoro::Task<PrinterList>(QString)> loadPrinters{};
        /// The uploads a change of server would hold back; unset: none.
        std::function<std::int64_t()> holdableUploads{};
    };

    /// `section`: the section a route asked for ("server" also opens the V3 address).
    SettingsScreenState(Dependencies dependencies, SettingsScreenHost& host, std::optional<QString> section,
                        QObject* parent = nullptr);

    /// Takes the stored document; the first call copies it into the held
    /// values (never again), later calls only refresh what is derived from it.
    void setStored(const PosSettings& stored);
    bool populated() const { return _populated; }
    bool dirty() const { return _dirty; }
    const SettingsHeldValues& held() const { return _held; }
    const std::optional<PosSettings>& stored() const { return _stored; }

    /// Takes over the edits of the same page built before (a change of
    /// language builds the page again); needs the document read.
    void adopt(const SettingsHeldValues& held, bool dirty, bool v3Expanded);

    const QString& text(SettingsField field) const { return _held.text(field); }
    /// A typed change: marks the page dirty once populated.
    void setText(SettingsField field, const QString& text);

    void setLocaleCode(const QString& code);
    void setFullscreenSale(bool on);
    void setPaperSize(PaperSize paper);
    void setTransport(PrinterTransport transport);
    void setWindowsPrinterName(const QString& name);
    void setPrintAfterPayment(bool on);
    void setAutoPrintOnQrPaid(bool on);
    void setOpenDrawer(bool on);
    void setLanMode(LanMode mode);
    void expandV3Address();
    bool v3AddressExpanded() const { return _v3Expanded; }
    const QStringList& windowsPrinters() const { return _windowsPrinters; }

    /// The template choices for invoices or for the order template kind.
    QList<PrintTemplateChoice> templateChoices(bool forOrders) const;
    PrintTemplateChoice selectedTemplateChoice(bool forOrders) const;
    void chooseTemplate(bool forOrders, const PrintTemplateChoice& choice);
    /// Provisional bill for a table-service store, else order.
    TemplateType orderTemplateType() const;

    /// The kitchen field edits a printer (or the single host).
    bool kitchenFieldEditable() const;
    /// The API segments: disabled while V3 is on; "New (JSON)" also without an intermediate address.
    bool apiSegmentsEnabled() const { return !_held.v3On; }
    bool modernBackendAvailable() const;

    QList<SettingsSection> sections() const;
    SettingsPageLayout layout(int width) const { return settingsPageLayout(width, _held.paperSize); }
    /// The section to scroll to once on opening; none for an unknown or hidden one.
    std::optional<int> initialSectionIndex() const;
    int activeSection() const { return _activeSection; }
    void setActiveSection(int index);

    /// Asks, then sets the V3 switch.
    QCoro::Task<void> confirmServerSwitch(bool wanted);
    /// Asks, then holds the orders group's back end.
    QCoro::Task<void> confirmApiBackendSwitch(ApiBackend wanted);
    /// Checks the hosts, writes the page's fields onto the stored document and
    /// signs out when the server changed. False when nothing was written.
    QCoro::Task<bool> save();
    /// Searches 4 s for this account's and store's LAN server.
    QCoro::Task<void> findLanServer();
    /// Reads the installed printers for the held name.
    QCoro::Task<void> reloadPrinters();

signals:
    void changed();
    /// The first typed edit marked the page dirty (nothing else changed).
    void dirtyChanged();
    /// A text field was rewritten by the state (populate, a port split off, a found server).
    void textsRewritten();

private:
    /// When the save moves uploads to another server and some wait, asks
    /// whether to leave them behind; true to go on.
    QCoro::Task<bool> confirmUploadsLeftBehind(const SettingsHeldValues& held, const QString& locationId);
    void change(const std::function<void()>& edit);
    void markDirty();
    void rewriteText(SettingsField field, const QString& text);
    QString sessionLocationId() const;

    Dependencies _deps;
    SettingsScreenHost& _host;
    std::optional<QString> _section;
    std::optional<PosSettings> _stored;
    SettingsHeldValues _held;
    QStringList _windowsPrinters;
    bool _populated = false;
    bool _populating = false;
    bool _dirty = false;
    bool _v3Expanded = false;
    int _activeSection = 0;
    int _printerLoad = 0;
};

/// The three texts of the server-switch question for the wanted value.
struct SettingsQuestion {
    QString title;
    QString message;
};
SettingsQuestion serverSwitchQuestion(const AppLocalizations& l, bool wanted);

}  // namespace vyk
