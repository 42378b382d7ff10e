/*
 * Runs the receipt designer's logic apart from its widgets: _init loads an invoice entry and a
 * second entry, _handleSelect turns one of them into the working template, and the editing methods
 * change that copy. Edits and selections raise _editSerial; the load, paper change and save
 * compare it after their waits, so a late result fills its own slot without overwriting newer
 * work. Save, test print and preview first convert the working template to the form that is
 * stored. The state can be destroyed while a coroutine waits, so each one holds a QPointer to it
 * and tests that before touching members again.
 */
#include "application/receipt_designer/receipt_designer_state.h"

#include <QPointer>
#include <stdexcept>

#include "application/print_settings/printer_config_ops.h"
#include "application/receipt_designer/designer_rules.h"
#include "application/receipt_designer/designer_sample.h"
#include "core/app_log.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/exception_text.h"
#include "hardware/printer/designed_receipt_widget.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/thermal_raster.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

const QString kDesignerLogTag = QStringLiteral("ui");

// Exact comparison works here because small whole numbers have exact double values; 11 or 12.5 is
// not listed, and the combo then falls back to the remembered size.
bool isListedFontSize(double size) {
    return size == 10 || size == 12 || size == 14;
}

/// The printer panel's words when the receipt printer is not set up.
QString designerNotConfiguredText(const PosSettings& settings, const AppLocalizations& l) {
    return notConfiguredMessage(settings.printerTransport, &l);
}

// Blank text counts as missing: "  " with a second value of " 12 Main " gives "12 Main", and with
// no second value the result is empty.
QString designerTrimmedOr(const QString& first, const std::optional<QString>& second) {
    const QString own = first.trimmed();
    return own.isEmpty() ? second.value_or(QString()).trimmed() : own;
}

}  // namespace

ReceiptDesignerState::ReceiptDesignerState(Dependencies dependencies, ReceiptDesignerHost& host, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)), _host(host) {
    // Only these four have fallbacks. The currentSettings, session and params functions may stay
    // unset, as they are tested before each call; refreshTemplates, settings, saveTemplate and
    // setPaperSize are called untested, so the operations using them need them set.
    if (!_deps.loadDefault) _deps.loadDefault = &loadDefaultTemplate;
    if (!_deps.sendReceipt) _deps.sendReceipt = &sendThermalReceipt;
    if (!_deps.notConfiguredMessage) _deps.notConfiguredMessage = &designerNotConfiguredText;
    if (!_deps.clock) _deps.clock = &DateTime::now;
}

ReceiptDesignerState::~ReceiptDesignerState() = default;

// Without a session this is false, which makes _init choose the order template as the second one.
bool ReceiptDesignerState::restaurant() const {
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    return session && session->hasFnb();
}

QString ReceiptDesignerState::_lang() const {
    switch (_host.l10n().language()) {
    case AppLanguage::En: return QStringLiteral("en");
    case AppLanguage::Fr: return QStringLiteral("fr");
    case AppLanguage::Vi: break;
    }
    return QStringLiteral("vi");
}

// With 12 remembered, a selected line of size 14 gives 14, while one of size 11 gives 12.
double ReceiptDesignerState::fontSizeValue() const {
    if (const std::optional<TemplateLine> line = selectedTemplateLine(); line && isListedFontSize(line->fontSize)) {
        return line->fontSize;
    }
    return _rememberedFontSize;
}

// The selected name outlives a template change, so it may name a line the new template lacks; the
// lookup then comes back empty.
std::optional<TemplateLine> ReceiptDesignerState::selectedTemplateLine() const {
    if (!_working || !_selectedLine) return std::nullopt;
    return _working->line(*_selectedLine);
}

// Every type but invoice shares the second slot, since _secondType is either temporary or order
// for the whole screen.
std::optional<DesignerEntry>& ReceiptDesignerState::slotOf(TemplateType type) {
    return type == TemplateType::invoice ? _invoiceEntry : _secondEntry;
}

// Until the settings have loaded, defaults stand in, so the preview can already be drawn.
PosSettings ReceiptDesignerState::settingsNow() const {
    const std::optional<PosSettings> settings = _deps.currentSettings ? _deps.currentSettings() : std::nullopt;
    return settings.value_or(PosSettings{});
}

// Coroutines pass the hasHost value they took before their first wait, not a fresh one.
void ReceiptDesignerState::snack(bool hasHost, const QString& text) {
    if (hasHost) _host.showSnackBar(text);
}

// The serial rises before the signal, so an operation started by a listener already counts this
// edit as its starting point.
void ReceiptDesignerState::edited() {
    ++_editSerial;
    emit changed();
}

QCoro::Task<void> ReceiptDesignerState::_init() {
    QPointer<ReceiptDesignerState> self(this);
    try {
        co_await _deps.refreshTemplates();
    } catch (const std::exception& error) {
        // The pull reports by its result; a throw is logged and the load goes on.
        AppLog::warn(kDesignerLogTag, QStringLiteral("designed templates refresh failed"), describeError(error));
    }
    // The pointer is tested first because _host is itself a member and can't be read once the
    // state is gone.
    if (!self || !_host.isShown()) co_return;
    _secondType = restaurant() ? TemplateType::temporary : TemplateType::order;
    const std::uint64_t serial = _editSerial;
    try {
        DesignerEntry invoice = co_await _entryFor(TemplateType::invoice);
        if (!self || !_host.isShown()) co_return;
        // Filled before the second wait, so the invoice can be selected meanwhile; that raises the
        // serial, and the check below then leaves the selection alone.
        _invoiceEntry = invoice;
        DesignerEntry second = co_await _entryFor(_secondType);
        if (!self || !_host.isShown()) co_return;
        _secondEntry = second;
        _loading = false;
        if (serial == _editSerial) {
            _handleSelect(invoice);
        } else {
            emit changed();
        }
    } catch (const std::exception& error) {
        // Logging touches no member, so it may come before the test of self. A failure of the
        // second entry also lands here, with the invoice slot already filled.
        AppLog::error(kDesignerLogTag, QStringLiteral("receipt designer load failed"), describeError(error));
        if (!self || !_host.isShown()) co_return;
        _loading = false;
        _loadError = QString::fromUtf8(error.what());
        emit changed();
    }
}

// Without a paper the saved design wins whatever its size. With one, it must match: a saved K58
// design asked for as "K80" gives the built-in K80 default with `saved` false.
QCoro::Task<DesignerEntry> ReceiptDesignerState::_entryFor(TemplateType type, std::optional<QString> paper) {
    QPointer<ReceiptDesignerState> self(this);
    const PosSettings settings = co_await _deps.settings();
    const std::optional<TemplateBill> saved = settings.designedTemplate(type);
    if (saved && (!paper || saved->paperSize == *paper)) co_return DesignerEntry{type, *saved, true};
    // The task has to yield an entry, so a vanished screen ends it by exception, which the callers
    // catch. The saved design above needs no such test, but _lang() reads the host.
    if (!self || !_host.isShown()) throw std::logic_error("disposed");
    co_return DesignerEntry{type, _deps.loadDefault(type, paper.value_or(QStringLiteral("K80")), _lang()), false};
}

// Works on a normalized copy, so later edits never reach the entry in its slot, and selecting that
// entry again brings back its loaded content.
void ReceiptDesignerState::_handleSelect(const DesignerEntry& entry) {
    TemplateBill bill = applyTemplateType(entry.bill.normalized(), entry.type, restaurant());
    // Only a built-in default takes the session's location name; in a saved design the line's text
    // is the user's own and stays.
    if (!entry.saved) {
        const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
        const QString location = session ? session->locationName.value_or(QString()) : QString();
        if (!location.isEmpty()) {
            if (std::optional<TemplateLine> name = bill.line(QStringLiteral("LocationName"))) {
                name->text = location;
                bill = bill.withLine(*name);
            }
        }
    }
    // Names are added and never removed, so a label box made for an earlier template keeps its
    // place.
    for (const TemplateLine& line : bill.lines()) _lineNames.insert(line.name);
    _selectedType = entry.type;
    _working = std::move(bill);
    // Selecting counts like an edit: a load, paper change or save still waiting will see a
    // different serial and keep off this template. The signals follow once the new template is in
    // place, with templateReplaced first so the label boxes have its texts before the general
    // refresh.
    ++_editSerial;
    emit templateReplaced();
    emit changed();
}

// Focus does not raise the serial, since nothing in the template changes. Moving from a line of
// size 12 to one of size 11 leaves 12 remembered.
void ReceiptDesignerState::_onLineFocused(const QString& name) {
    _selectedLine = name;
    if (_working) {
        if (const std::optional<TemplateLine> line = _working->line(name); line && isListedFontSize(line->fontSize)) {
            _rememberedFontSize = line->fontSize;
        }
    }
    emit changed();
}

// `change` gets a copy of the line and its result is written back by name. A missing template or
// unknown name ends quietly, without a signal or a new serial; a result equal to the old line
// still counts as an edit.
void ReceiptDesignerState::_updateLine(const QString& name, const std::function<TemplateLine(TemplateLine)>& change) {
    if (!_working) return;
    const std::optional<TemplateLine> line = _working->line(name);
    if (!line) return;
    _working = _working->withLine(change(*line));
    edited();
}

void ReceiptDesignerState::_changeSelected(const std::function<TemplateLine(TemplateLine)>& change) {
    if (!_selectedLine) return;
    _updateLine(*_selectedLine, change);
}

void ReceiptDesignerState::_setVisible(const QString& name, bool visible) {
    _updateLine(name, [visible](TemplateLine line) {
        line.visible = visible;
        return line;
    });
}

// Does not go through _updateLine, because the line count must be worked out from the bill that
// already has the new visibility, and both changes should reach listeners as one edit.
void ReceiptDesignerState::_setDetailVisible(const QString& name, bool visible) {
    if (!_working) return;
    std::optional<TemplateLine> line = _working->line(name);
    if (!line) return;
    line->visible = visible;
    TemplateBill bill = _working->withLine(*line);
    bill.numberLine = numberLineRule(bill).lines;
    _working = std::move(bill);
    edited();
}

void ReceiptDesignerState::setLineText(const QString& name, const QString& text) {
    _updateLine(name, [&text](TemplateLine line) {
        line.text = text;
        return line;
    });
}

// Holds until the next _setDetailVisible, which works the count out again.
void ReceiptDesignerState::setNumberLine(int lines) {
    if (!_working) return;
    _working->numberLine = lines;
    edited();
}

void ReceiptDesignerState::setFontFamily(const QString& family) {
    if (!_working || family.isEmpty()) return;
    _working->fontFamily = family;
    edited();
}

// The size is remembered before any line is touched, so it is kept even when no line is selected.
void ReceiptDesignerState::setFontSize(double size) {
    _rememberedFontSize = size;
    _changeSelected([size](TemplateLine line) {
        line.fontSize = size;
        return line;
    });
    // Without a selected line edited() never runs, and the combo still has to show the new
    // remembered size.
    emit changed();
}

void ReceiptDesignerState::toggleBold() {
    _changeSelected([](TemplateLine line) {
        line.bold = !line.bold;
        return line;
    });
}

void ReceiptDesignerState::toggleItalic() {
    _changeSelected([](TemplateLine line) {
        line.italic = !line.italic;
        return line;
    });
}

void ReceiptDesignerState::toggleUnderline() {
    _changeSelected([](TemplateLine line) {
        line.underline = !line.underline;
        return line;
    });
}

void ReceiptDesignerState::setAlignment(const QString& alignment) {
    _changeSelected([&alignment](TemplateLine line) {
        line.horizontalAlignment = alignment;
        return line;
    });
}

// `paper` is taken by value so that it lives across the wait. Choosing the current paper returns
// at once and keeps unsaved edits; another size replaces the working template, edits included,
// unless the user changes something while it loads.
QCoro::Task<void> ReceiptDesignerState::_changePaper(QString paper) {
    if (!_working || _working->paperSize == paper) co_return;
    QPointer<ReceiptDesignerState> self(this);
    // The selection may move during the wait, so the result is filed under the type chosen at the
    // start.
    const TemplateType type = _selectedType;
    const std::uint64_t serial = _editSerial;
    try {
        DesignerEntry entry = co_await _entryFor(type, paper);
        if (!self || !_host.isShown()) co_return;
        slotOf(type) = entry;
        if (serial == _editSerial) {
            _handleSelect(entry);
        } else {
            emit changed();
        }
    } catch (const std::exception& error) {
        // A failed load leaves the slot and the working template as they were, so the old paper
        // stays in force.
        AppLog::error(kDesignerLogTag, QStringLiteral("receipt designer paper change failed"), describeError(error));
    }
}

QCoro::Task<void> ReceiptDesignerState::_save() {
    if (!_working || _saving) co_return;
    QPointer<ReceiptDesignerState> self(this);
    // The snack-bar host and the language are taken before the first wait.
    const bool hasHost = _host.hasSnackBarHost();
    const AppLocalizations& l = _host.l10n();
    const TemplateType type = _selectedType;
    const std::uint64_t serial = _editSerial;
    // A snapshot: edits made while the save runs are not in it and stay unsaved in the working
    // template.
    const TemplateBill bill = designerSaveBill(*_working);
    _saving = true;
    emit changed();
    try {
        co_await _deps.saveTemplate(type, bill);
        // Runs only after the template is written, so a failed write leaves the device's paper
        // alone. If this step fails, the template has already been saved.
        co_await _deps.setPaperSize(bill.isK58() ? PaperSize::k58 : PaperSize::k80);
        // Read back instead of reusing `bill`, so the slot holds what the settings now contain.
        DesignerEntry entry = co_await _entryFor(type);
        if (!self || !_host.isShown()) co_return;
        slotOf(type) = entry;
        if (serial == _editSerial) {
            _handleSelect(entry);
        } else {
            emit changed();
        }
        snack(hasHost, l.pick(QStringLiteral("Đã lưu mẫu hóa đơn"), QStringLiteral("Invoice template saved"),
                              QStringLiteral("Modèle de facture enregistré")));
    } catch (const MaintenanceException& error) {
        // Handlers are tried in order, so this one must stay ahead of the general one to show the
        // exception's own message without the "Save error" prefix.
        AppLog::warn(kDesignerLogTag, QStringLiteral("designed template save blocked (maintenance)"),
                     describeError(error));
        if (self) snack(hasHost, error.message());
    } catch (const std::exception& error) {
        AppLog::error(kDesignerLogTag, QStringLiteral("designed template save failed"), describeError(error));
        if (self) {
            snack(hasHost, l.pick(QStringLiteral("Lỗi lưu: "), QStringLiteral("Save error: "),
                                  QStringLiteral("Erreur d’enregistrement: ")) +
                               QString::fromUtf8(error.what()));
        }
    }
    // Both handlers fall through to here, so a failed save also makes saving possible again.
    if (self && _host.isShown()) {
        _saving = false;
        emit changed();
    }
}

// A name set on the device wins unless it is the default one. Then a session decides, even if it
// has no location name and the result is empty; the default name is returned only without a
// session.
QString ReceiptDesignerState::_storeName(const PosSettings& settings) const {
    if (!settings.storeName.isEmpty() && settings.storeName != PosSettings::kDefaultStoreName) return settings.storeName;
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    if (session) return session->locationName.value_or(QString());
    return settings.storeName;
}

ThermalReceiptRequest ReceiptDesignerState::testPrintRequest(const PosSettings& settings,
                                                             const TemplateBill& stored) const {
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    const std::optional<SystemParams> params = _deps.params ? _deps.params() : std::nullopt;
    QString cashier;
    // The username steps in only for an empty full name. Without a session the cashier stays empty
    // and the sample uses its own placeholder.
    if (session) cashier = (session->fullName.isEmpty() ? session->username : session->fullName).trimmed();
    ThermalReceiptRequest r;
    r.settings = settings;
    r.document = designerSampleDocument(true, _deps.clock(), cashier);
    r.storeAddress = designerTrimmedOr(settings.storeAddress, session ? session->locationAddress : std::nullopt);
    r.customerCategoryName = QStringLiteral("VIP");
    r.hotline = session ? session->locationHotline.value_or(QString()) : QString();
    r.tableService = restaurant();
    if (session) {
        r.logoBytes = session->locationLogoBytes;
        r.logoUrl = session->locationLogoUrl.value_or(QString());
    }
    // A test print is no sale, so the cash drawer stays shut.
    r.openDrawer = false;
    r.storePhone = designerTrimmedOr(settings.storePhone, session ? session->locationPhone : std::nullopt);
    r.printBarcode = params && params->printInvoiceBarcode;
    r.showLoyalty = true;
    r.footerText = params ? params->receiptFooter : QString();
    r.storeName = _storeName(settings);
    r.titleText = params ? params->receiptTitle : QString();
    r.designedTemplate = stored;
    r.templateType = _selectedType;
    r.copies = 1;
    r.provisional = false;
    // Only a pointer is passed, so the host's localizations must live until the sending is over.
    r.l = &_host.l10n();
    return r;
}

QCoro::Task<void> ReceiptDesignerState::_printTest() {
    if (!_working) co_return;
    QPointer<ReceiptDesignerState> self(this);
    const bool hasHost = _host.hasSnackBarHost();
    const AppLocalizations& l = _host.l10n();
    // Printed as it will be stored: the XML writer folds line breaks.
    const TemplateBill stored = designerStoredForm(*_working);
    PosSettings settings = co_await _deps.settings();
    if (!self) co_return;
    // Changes this local copy only: a K58 design is tested at K58 even while the device is set to
    // K80, and the device setting stays K80.
    settings.paperSize = stored.isK58() ? PaperSize::k58 : PaperSize::k80;
    if (!EscPosOutput::isConfigured(receiptPrinterTarget(settings))) {
        snack(hasHost, _deps.notConfiguredMessage(settings, l));
        co_return;
    }
    // An empty result means success; otherwise it holds the failure text, which is shown as it is.
    const std::optional<QString> failure = co_await _deps.sendReceipt(testPrintRequest(settings, stored));
    if (!self) co_return;
    snack(hasHost, failure.value_or(l.pick(QStringLiteral("Đã gửi bản in thử"), QStringLiteral("Test print sent"),
                                           QStringLiteral("Test d’impression envoyé"))));
}

void ReceiptDesignerState::_close() {
    _host.close();
}

QString ReceiptDesignerState::templateItemLabel(const DesignerEntry& entry) const {
    return _host.l10n().pick(QStringLiteral("Mẫu thiết kế ("), QStringLiteral("Design template ("),
                             QStringLiteral("Concevoir modèle (")) +
           entry.bill.paperSize + u')';
}

// The returned reference points at the cached image, which a later call may replace, so copy the
// QImage to keep it longer.
const QImage& ReceiptDesignerState::previewImage() {
    if (!_working) {
        static const QImage none;
        return none;
    }
    const PosSettings settings = settingsNow();
    // Holds the raw working template and the settings the layout reads. A further setting used
    // below must join the key, or changing it would leave the old image in place.
    PreviewKey key{.bill = *_working,
                   .type = _selectedType,
                   .address = settings.storeAddress,
                   .phone = settings.storePhone,
                   .discountAsPercent = settings.discountAsPercent,
                   .language = static_cast<int>(_host.l10n().language())};
    if (_previewKey && *_previewKey == key) return _preview;
    // Laid out from the stored form, so the preview folds line breaks just as the test print does.
    const TemplateBill stored = designerStoredForm(*_working);
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    const auto present = [](const QString& text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    // Used both for the layout and for the rendered image; the two must agree, 384 for K58 and 576
    // otherwise.
    const int width = stored.isK58() ? 384 : 576;
    const AppLocalizations& l = _host.l10n();
    const DesignedReceiptWidget receipt(DesignedReceiptParams{
        .bill = stored,
        .templateType = _selectedType,
        .document = designerSampleDocument(false),
        .width = static_cast<double>(width),
        .storeAddress = present(settings.storeAddress),
        .storePhone = present(settings.storePhone),
        .hotline = session ? session->locationHotline : std::nullopt,
        .logoBytes = session ? session->locationLogoBytes : std::nullopt,
        .l = &l,
        .preview = true,
        .customerCategoryName = QString(),
        .discountAsPercent = settings.discountAsPercent,
        .previewValues = designerPreviewValues(l),
        .now = designerPreviewTime(),
    });
    _preview = renderReceiptImage(receipt, width, &l);
    // Set only after rendering, so an exception there leaves the old key paired with the old
    // image.
    _previewKey = std::move(key);
    ++_previewBuilds;
    return _preview;
}

}  // namespace vyk
