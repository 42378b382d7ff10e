/*
 * Lets the user set up receipt printing beside a preview, with a second tab for kitchen printers
 * when the session serves tables. The invoice controls pass each change to a PrintSettingsState;
 * on its changed signal the screen sets the controls from that state and refreshes the preview.
 * Stored settings reach the state through refreshSettings once they are ready. Receipt previews
 * are drawn at once on the calling thread and sheet previews on a worker thread, and either is
 * skipped while the key of its inputs stays the same.
 */
#include "ui/screens/print/print_settings_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "application/catalog_extras/system_params_loader.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "core/error_handling.h"
#include "core/session.h"
#include "domain/date_time.h"
#include "hardware/printer/async_bounds.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/print/kitchen_printing_tabs.h"
#include "ui/screens/print/printer_config_panel.h"
#include "ui/screens/print/receipt_preview_views.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/print_template_dropdown.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_radio_row.h"

namespace vyk {

namespace {

// Width meant for the controls themselves, without the right margin of their column.
constexpr int kPrintSettingsColumnWidth = 320;
/// Pixels per point of the PDF preview: an A4 page 744 px wide (under 900).
constexpr double kPdfPreviewScale = 1.25;

QLabel* printSettingsHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(14, QFont::DemiBold));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #EDEDED;"));
    return label;
}

// Serves as both a heading and a preview choice, so the two read the same; orderTemplateText does
// likewise.
QString invoiceTemplatesText() {
    return pickText(QStringLiteral("Mẫu hóa đơn"), QStringLiteral("Invoice templates"),
                    QStringLiteral("Modèles de facture"));
}

QString orderTemplateText() {
    return pickText(QStringLiteral("Mẫu đơn hàng"), QStringLiteral("Order template"),
                    QStringLiteral("Modèle de commande"));
}

}  // namespace

// The sample sale is made once with the current time, so every preview of this screen shows the
// same sale. The order below matters: the controls and preview views must exist before the signals
// are connected and refreshSettings runs, because the slots use them without null checks.
PrintSettingsScreen::PrintSettingsScreen(ProviderContainer& container, std::function<void()> leave, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _leave(std::move(leave)),
      _sample(printSettingsSampleSale(DateTime::now())) {
    setObjectName(QStringLiteral("PrintSettingsScreen"));
    applyPageBackground(this);
    const auto& session = container.read(sessionProvider).state();
    // Without a session the screen has no kitchen tab. This is decided once; a later session
    // change does not add or remove it.
    const bool serveTables = session && session->hasFnb();

    // The state reaches settings, printers and texts only through these functions. appL10n() is
    // asked again at each call, not stored.
    PrintSettingsState::Dependencies deps{
        .updateSettings =
            [c = &container](PosSettingsNotifier::Edit edit) {
                return c->read(posSettingsProvider).update(std::move(edit));
            },
        .loadPrinters = [](QString current) { return loadPrinters(std::move(current)); },
        .testPrint = [](TestPrintRequest request) { return testPrint(std::move(request), appL10n()); },
        .texts = []() -> const AppLocalizations& { return appL10n(); },
    };
    _state = new PrintSettingsState(std::move(deps), *this, serveTables, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const PageHeader header =
        makePageHeader({.name = QStringLiteral("PrintSettingsHeader"),
                        .backName = QStringLiteral("printSettingsBack"),
                        .title = pickText(QStringLiteral("Cài đặt in"), QStringLiteral("Printer Setting"),
                                          QStringLiteral("Configuration de l'imprimante")),
                        .back =
                            [this] {
                                if (_leave) _leave();
                            },
                        .backTip = true},
                       this);
    outer->addWidget(header.bar);

    _pages = new QStackedWidget(this);
    _pages->addWidget(buildInvoiceTab());
    if (serveTables) {
        const auto params = loadedSystemParams(container.read(systemParamsProvider));
        // System params that are not loaded count as not split, which gives the direct tab. The
        // choice holds for the life of the screen: the later watch on the params only refreshes
        // the preview.
        const bool split = params && params->printKitchen;
        const QString kitchenTitle =
            split ? pickText(QStringLiteral("In tách bar/bếp"), QStringLiteral("Split bar/kitchen printing"),
                             QStringLiteral("Impression séparée bar/cuisine"))
                  : pickText(QStringLiteral("In trong bếp"), QStringLiteral("Kitchen printing"),
                             QStringLiteral("Impression en cuisine"));
        // The option values double as page indexes in _pages: 0 is the invoice tab added above, 1
        // the kitchen tab added below. Adding pages in another order would break this.
        _tabs = new V1RadioRow(
            0,
            {{0, pickText(QStringLiteral("In hóa đơn"), QStringLiteral("Print bill"),
                          QStringLiteral("Imprimer la facture"))},
             {1, kitchenTitle}},
            [this](const QVariant& value) {
                _tabs->setCurrent(value);
                _pages->setCurrentIndex(value.toInt());
            },
            this);
        _tabs->setObjectName(QStringLiteral("printSettingsTabs"));
        auto* tabRow = new QHBoxLayout;
        tabRow->setContentsMargins(12, 8, 12, 0);
        tabRow->addWidget(_tabs);
        tabRow->addStretch(1);
        outer->addLayout(tabRow);
        if (split) {
            _pages->addWidget(new KitchenSplitTab(container, _pages));
        } else {
            _pages->addWidget(new KitchenDirectTab(container, _pages));
        }
    }
    outer->addWidget(_pages, 1);

    // Controls are set first, then the preview is brought up to date from the same state.
    connect(_state, &PrintSettingsState::changed, this, [this] {
        refreshControls();
        refreshPreview();
    });
    // Host and port are set only on this signal. refreshControls leaves them out, so a changed
    // signal raised while the user types does not replace the text being edited.
    connect(_state, &PrintSettingsState::fieldsRewritten, this,
            [this] { _panel->setFields(_state->printerHost(), _state->printerPort()); });
    // Settings may already be ready or change before the listener is in place, so refreshSettings
    // reads their current status at the end.
    container.read(posSettingsProvider).start();
    _settingsWatch = container.listen(posSettingsProvider, [this](PosSettingsNotifier&) { refreshSettings(); });
    _paramsWatch = container.listen(systemParamsProvider, [this](const auto&) { refreshPreview(); });
    refreshSettings();
}

PrintSettingsScreen::~PrintSettingsScreen() {
    _closing = true;
}

// Builds a stack of two pages: 0 is a status text, 1 the controls beside the preview;
// refreshSettings chooses between them. The values given to the controls here are placeholders
// until refreshControls sets them from the state.
QWidget* PrintSettingsScreen::buildInvoiceTab() {
    _invoiceStack = new QStackedWidget(this);
    _invoiceStatus = new QLabel(_invoiceStack);
    _invoiceStatus->setObjectName(QStringLiteral("printSettingsStatus"));
    _invoiceStatus->setFont(kitFont(14));
    _invoiceStatus->setStyleSheet(QStringLiteral("color: #EDEDED; padding: 16px;"));
    _invoiceStatus->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _invoiceStack->addWidget(_invoiceStatus);

    auto* tab = new QWidget(_invoiceStack);
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);
    auto* scroll = new QScrollArea(tab);
    // The frame draws no focus: Tab goes to the controls it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column's right margin takes the extra 14 pixels: of 334 in all, 320 remain for the
    // controls while no vertical scroll bar takes space.
    scroll->setFixedWidth(kPrintSettingsColumnWidth + 14);
    auto* controls = new QWidget(scroll);
    controls->setObjectName(QStringLiteral("printSettingsColumn"));
    controls->setStyleSheet(QStringLiteral("#printSettingsColumn { background: transparent; }"));
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 14, 0);
    column->setSpacing(10);
    column->addWidget(printSettingsHeading(pickText(QStringLiteral("Máy in hóa đơn"), QStringLiteral("Receipt printer"),
                                                    QStringLiteral("Imprimante de tickets")),
                                           controls));
    // A click handler cannot await a task, so reloading the printers and the test print are handed
    // to startGuarded. The other callbacks pass the value straight to the state.
    _panel = new PrinterConfigPanel(
        PrinterConfigPanel::Callbacks{
            .onTransportChanged = [this](PrinterTransport t) { _state->setTransport(t); },
            .onWindowsPrinterChanged = [this](const QString& name) { _state->setWindowsPrinterName(name); },
            .onReloadPrinters = [this] { startGuarded(_state->reloadPrinters()); },
            .onHostEdited = [this](const QString& text) { _state->setPrinterHost(text); },
            .onPortEdited = [this](const QString& text) { _state->setPrinterPort(text); },
            .onPrintTest = [this] { startGuarded(_state->printTest()); },
        },
        controls);
    column->addWidget(_panel);
    column->addWidget(
        printSettingsHeading(pickText(QStringLiteral("Chọn kiểu in giảm giá"), QStringLiteral("Discount print type"),
                                      QStringLiteral("Type d’impression de la remise")),
                             controls));
    _discount = new V1RadioRow(
        false,
        {{true, pickText(QStringLiteral("Hiển thị %"), QStringLiteral("Display %"), QStringLiteral("Afficher %"))},
         {false, pickText(QStringLiteral("Hiển thị số tiền"), QStringLiteral("Display amount"),
                          QStringLiteral("Afficher le montant"))}},
        [this](const QVariant& value) { _state->setDiscountAsPercent(value.toBool()); }, controls);
    _discount->setObjectName(QStringLiteral("discountPrintType"));
    column->addWidget(_discount);
    column->addWidget(printSettingsHeading(
        pickText(QStringLiteral("Khổ giấy"), QStringLiteral("Paper size"), QStringLiteral("Taille de papier")),
        controls));
    // The enum travels through QVariant as an int and is cast back in the callback.
    // refreshControls must use the same cast for the current option to match.
    _paper = new V1RadioRow(
        static_cast<int>(PaperSize::k80),
        {{static_cast<int>(PaperSize::k58), QStringLiteral("K58")},
         {static_cast<int>(PaperSize::k80), QStringLiteral("K80")},
         {static_cast<int>(PaperSize::a4), QStringLiteral("A4")},
         {static_cast<int>(PaperSize::a5), QStringLiteral("A5")}},
        [this](const QVariant& value) { _state->setPaperSize(static_cast<PaperSize>(value.toInt())); }, controls);
    _paper->setObjectName(QStringLiteral("paperSize"));
    column->addWidget(_paper);
    column->addWidget(printSettingsHeading(invoiceTemplatesText(), controls));
    // The flag given to chooseTemplate is false for invoices and true for orders, here and in
    // templateChoices, selectedTemplateChoice and the preview switch.
    _invoiceTemplates = new PrintTemplateDropdown(
        PaperSize::k80, {}, PrintTemplateChoice{},
        [this](const PrintTemplateChoice& choice) { _state->chooseTemplate(false, choice); }, true, controls);
    _invoiceTemplates->setObjectName(QStringLiteral("invoiceTemplates"));
    column->addWidget(_invoiceTemplates);
    column->addWidget(printSettingsHeading(orderTemplateText(), controls));
    _orderTemplates = new PrintTemplateDropdown(
        PaperSize::k80, {}, PrintTemplateChoice{},
        [this](const PrintTemplateChoice& choice) { _state->chooseTemplate(true, choice); }, true, controls);
    _orderTemplates->setObjectName(QStringLiteral("orderTemplates"));
    column->addWidget(_orderTemplates);
    V1ButtonStyle saveStyle;
    saveStyle.gradient = pos_palette::kSaveGradient();
    saveStyle.fontWeight = QFont::DemiBold;
    // The state is passed to the inner coroutine as a parameter, not captured. Parameters are
    // copied into the coroutine's frame, while captures live in the temporary lambda, which is
    // gone once the call expression ends, possibly before save() has finished.
    _save = new V1Button(
        pickText(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Sauvegarder")),
        [this] { startGuarded([](PrintSettingsState* state) -> QCoro::Task<> { co_await state->save(); }(_state)); },
        saveStyle, controls);
    _save->setObjectName(QStringLiteral("printSettingsSave"));
    column->addSpacing(6);
    column->addWidget(_save);
    column->addStretch(1);
    scroll->setWidget(controls);
    row->addWidget(scroll);

    _previewStack = new QStackedWidget(tab);
    _thermalPage = new QWidget(_previewStack);
    auto* thermalColumn = new QVBoxLayout(_thermalPage);
    thermalColumn->setContentsMargins(0, 0, 0, 0);
    thermalColumn->setSpacing(8);
    // Sits on the receipt page, so it disappears when a sheet size is chosen. The sheet preview
    // does not take the invoice or order choice into account.
    _previewKind = new V1RadioRow(
        false, {{false, invoiceTemplatesText()}, {true, orderTemplateText()}},
        [this](const QVariant& value) { _state->setPreviewShowsOrder(value.toBool()); }, _thermalPage);
    _previewKind->setObjectName(QStringLiteral("previewKind"));
    thermalColumn->addWidget(_previewKind, 0, Qt::AlignHCenter);
    _thermal = new ThermalPreviewView(_thermalPage);
    thermalColumn->addWidget(_thermal, 1);
    _pdf = new PdfPreviewView(_previewStack);
    _previewStack->addWidget(_thermalPage);
    _previewStack->addWidget(_pdf);
    row->addWidget(_previewStack, 1);
    _invoiceStack->addWidget(tab);
    return _invoiceStack;
}

// Runs at construction and on each notice from the settings. Anything but ready brings back the
// status page, with the error text after a failure and a loading text otherwise.
void PrintSettingsScreen::refreshSettings() {
    const PosSettingsNotifier& settings = _container.read(posSettingsProvider);
    if (settings.status() != PosSettingsNotifier::Status::ready) {
        _invoiceStatus->setText(
            settings.status() == PosSettingsNotifier::Status::failed
                ? printSettingsErrorText(appL10n(), settings.errorText())
                : pickText(QStringLiteral("Đang tải…"), QStringLiteral("Loading…"), QStringLiteral("Chargement…")));
        _invoiceStack->setCurrentIndex(0);
        return;
    }
    _invoiceStack->setCurrentIndex(1);
    // value() is dereferenced only past the ready check above. Controls are not touched here; the
    // state's signals do that.
    _state->setStored(*settings.value());
}

void PrintSettingsScreen::refreshControls() {
    _panel->update(_state->transport(), _state->windowsPrinterName(), _state->windowsPrinters());
    _discount->setCurrent(_state->discountAsPercent());
    _paper->setCurrent(static_cast<int>(_state->paperSize()));
    // The choices depend on the paper size, so size, list and selection are handed over together.
    _invoiceTemplates->setChoices(_state->paperSize(), _state->templateChoices(false),
                                  _state->selectedTemplateChoice(false));
    _orderTemplates->setChoices(_state->paperSize(), _state->templateChoices(true),
                                _state->selectedTemplateChoice(true));
    _previewKind->setCurrent(_state->previewShowsOrder());
}

// Session and system params are read anew on each call. Without a session, name, hotline and logo
// keep their default values.
PrintPreviewContext PrintSettingsScreen::previewContext() const {
    PrintPreviewContext context;
    context.serveTables = _state->serveTables();
    if (const auto& session = _container.read(sessionProvider).state()) {
        context.locationName = session->locationName;
        context.hotline = session->locationHotline;
        context.logoBytes = session->locationLogoBytes;
    }
    context.params = loadedSystemParams(_container.read(systemParamsProvider));
    return context;
}

void PrintSettingsScreen::refreshPreview() {
    // Until the state has been populated there is nothing to preview, for instance when the params
    // change first.
    if (!_state->populated()) return;
    const AppLocalizations& l = appL10n();
    const PosSettings pending = _state->pending();
    const PrintPreviewContext context = previewContext();
    if (isSheet(pending.paperSize)) {
        // The page is switched before the key is compared. Going from A4 to K80 and back with the
        // same inputs gives an unchanged key, yet the sheet page still has to come to the front.
        _previewStack->setCurrentWidget(_pdf);
        const PdfInvoiceOptions options = pdfPreviewOptions(pending, context, l, _sample);
        const PdfPreviewKey key = pdfPreviewKey(pending, options, l);
        if (_pdfKey == key) return;
        // The key is stored before the build starts, so further refreshes with the same inputs do
        // not start a second worker.
        _pdfKey = key;
        // Raising the counter makes earlier builds stale. If build 3 is still running when build 4
        // starts, build 3 finds _pdfBuilds at 4 and drops its pages.
        ++_pdfBuilds;
        startGuarded(paintPdfPreview(_pdfBuilds, pending.paperSize, options));
        return;
    }
    _previewStack->setCurrentWidget(_thermalPage);
    const ThermalReceiptRequest request =
        thermalPreviewRequest(pending, _state->previewShowsOrder(), context, l, _sample);
    const ThermalPreviewKey key = thermalPreviewKey(request, _state->previewShowsOrder(), l);
    if (_thermalKey == key) return;
    _thermalKey = key;
    ++_thermalBuilds;
    // Drawn before this call returns, so receipts need no generation check as the sheet pages do.
    _thermalImage = renderThermalPreview(request);
    _thermal->setReceipt(_thermalImage, pending.paperSize == PaperSize::k58);
}

// Paints the sheet pages off the UI thread and shows them only if no newer build has begun. The
// options come by value because the caller's copy is gone while this coroutine is suspended.
QCoro::Task<void> PrintSettingsScreen::paintPdfPreview(int generation, PaperSize paper, PdfInvoiceOptions options) {
    _pdfPending = true;
    // Shared by the coroutine and the worker, so the list lives until both are done with it.
    auto pages = std::make_shared<QList<QImage>>();
    // The worker gets copies of everything it paints from.
    std::function<void()> work = [pages, sample = _sample, paper, options] {
        *pages = renderPdfPreviewPages(sample, paper, options, kPdfPreviewScale);
    };
    QPointer<PrintSettingsScreen> self(this);
    co_await runOnWorkerThread(std::move(work));
    // The screen may have been destroyed during the wait, so self is tested before the member
    // _pdfBuilds is read. A stale run also leaves _pdfPending alone, as that flag belongs to the
    // newest build.
    if (!self || generation != _pdfBuilds) co_return;
    _pdfPending = false;
    _pdf->setPages(*pages);
}

void PrintSettingsScreen::showSnack(const QString& text) {
    PosSnackBar::show(this, text);
}

void PrintSettingsScreen::nextTab() {
    // _tabs stays null when the session serves no tables, and then there is only the invoice page.
    if (!_tabs || _pages->count() < 2) return;
    // Wraps at the end: with two pages, 0 goes to 1 and 1 back to 0. Radio row and page are both
    // set here, as in the row's own callback.
    const int next = (_pages->currentIndex() + 1) % _pages->count();
    _tabs->setCurrent(next);
    _pages->setCurrentIndex(next);
}

// Receives keys that the focused child did not accept. Qt reports Shift+Tab as Key_Backtab, so
// both codes are tested; either one steps forward, which with two pages equals stepping back.
void PrintSettingsScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (_leave) _leave();
        event->accept();
        return;
    }
    // Tab with Ctrl is left alone by the focus chain and reaches the screen.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        nextTab();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vyk
