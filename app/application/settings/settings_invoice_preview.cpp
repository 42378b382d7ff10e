/*
 * Paints a sample invoice from the values currently held on the settings page, off the calling
 * thread. refresh builds a key from the inputs and stops if it matches the last one; otherwise it
 * assembles the sample sale and the options and starts paint. paint renders on a worker and
 * publishes the pages only if the preview still exists and no newer request has begun. The key and
 * the request counter are the shared state that ties the two together.
 */
#include "application/settings/settings_invoice_preview.h"

#include <QPointer>
#include <memory>

#include "application/print_settings/print_preview.h"
#include "core/error_handling.h"
#include "domain/date_time.h"
#include "domain/log.h"
#include "hardware/printer/async_bounds.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

SaleLine settingsPreviewLine(const QString& id, const QString& name, int quantity, int price) {
    SaleLine line;
    line.id = id;
    line.productId = id;
    line.productName = name;
    line.quantity = Decimal(quantity);
    line.price = Decimal(price);
    line.amount = Decimal(quantity * price);
    return line;
}

// Turns blank text into no value, so that options can tell a missing address or phone from a
// present one.
std::optional<QString> settingsPreviewTextOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

}  // namespace

// The amounts are fixed and must be kept in step with the lines by hand: 1 x 10000 plus 3 x 15000
// is 55000, paid fully in cash. The quantity is summed from the lines, 1 + 3 = 4. The customer
// name follows the screen's language, unlike the product names.
SaleDocument settingsPreviewSampleSale(const AppLocalizations& l, const DateTime& now) {
    SaleDocument sale;
    sale.id = QStringLiteral("0");
    sale.accountId = QString();
    sale.accountNo = QString();
    sale.locationId = QString();
    sale.storeId = QString();
    sale.code = QStringLiteral("BL.000001");
    sale.customerName =
        l.pick(QStringLiteral("Khách lẻ"), QStringLiteral("Walk-in customer"), QStringLiteral("Client de passage"));
    sale.updDttm = now;
    // The store sells in Vietnamese, whatever the screen's language.
    sale.details = {settingsPreviewLine(QStringLiteral("1"), QStringLiteral("Nước suối Lavie 500ml"), 1, 10000),
                    settingsPreviewLine(QStringLiteral("2"), QStringLiteral("Nước ngọt Coca-Cola"), 3, 15000)};
    // The invoice prints the document's total quantity under the lines.
    for (const SaleLine& line : sale.details) sale.quantity = sale.quantity + line.quantity;
    sale.totalAmount = Decimal(55000);
    sale.amount = Decimal(55000);
    sale.paymentByCash = Decimal(55000);
    sale.cashAmount = Decimal(55000);
    return sale;
}

// A blank name shows a translated placeholder on the preview only; saving uses
// PosSettings::kDefaultStoreName instead.
QString settingsPreviewStoreName(const SettingsHeldValues& held, const AppLocalizations& l) {
    const QString name = held.text(SettingsField::storeName).trimmed();
    if (!name.isEmpty()) return name;
    return l.pick(QStringLiteral("Tên cửa hàng"), QStringLiteral("Location name"), QStringLiteral("Nom du magasin"));
}

PdfInvoiceOptions settingsPreviewOptions(const SettingsHeldValues& held, const SettingsPreviewSources& sources,
                                         const AppLocalizations& l) {
    PdfInvoiceOptions options;
    options.storeName = settingsPreviewStoreName(held, l);
    options.storeAddress = settingsPreviewTextOrNone(held.text(SettingsField::storeAddress));
    options.storePhone = settingsPreviewTextOrNone(held.text(SettingsField::storePhone));
    // Session and parameters may both be absent; their options then keep the defaults of
    // PdfInvoiceOptions.
    if (sources.session) {
        options.hotline = sources.session->locationHotline;
        options.logoBytes = sources.session->locationLogoBytes;
    }
    options.layout = sources.receiptLayout;
    if (sources.params) {
        options.storeFooter = sources.params->receiptFooter;
        options.title = sources.params->receiptTitle;
    }
    options.printLoyalty = true;
    return options;
}

// Only a4 is named "A4"; the remaining sizes, k80 among them, give "A5".
QString settingsPreviewFormatName(PaperSize paper) {
    return paper == PaperSize::a4 ? QStringLiteral("A4") : QStringLiteral("A5");
}

// Uses the same trimmed texts as the options, so typing a trailing space does not cause a repaint.
// Held values that are not listed, such as the printer host, do not affect the key. The logo
// counts as 0 without a session or logo.
QString settingsPreviewKey(const SettingsHeldValues& held, const SettingsPreviewSources& sources,
                           const AppLocalizations& l) {
    const qsizetype logoLength =
        sources.session && sources.session->locationLogoBytes ? sources.session->locationLogoBytes->size() : 0;
    return QStringList{settingsPreviewStoreName(held, l),
                       held.text(SettingsField::storeAddress).trimmed(),
                       held.text(SettingsField::storePhone).trimmed(),
                       enumName(held.paperSize),
                       enumName(held.invoiceTemplate),
                       QString::number(logoLength)}
        .join(QLatin1Char('|'));
}

SettingsInvoicePreview::SettingsInvoicePreview(Dependencies dependencies, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)) {}

bool SettingsInvoicePreview::refresh(const SettingsHeldValues& held) {
    // Called without a check, so texts must be set; sources and now may be left empty.
    const AppLocalizations& l = _deps.texts();
    const SettingsPreviewSources sources = _deps.sources ? _deps.sources() : SettingsPreviewSources{};
    const QString key = settingsPreviewKey(held, sources, l);
    // The sample's texts follow the language, so a language changed in
    // place paints again even with the same key.
    std::pair<QString, QString> wanted{key, l.localeName()};
    if (_key == wanted) return false;
    // Recorded before the painting starts, so a repeated call with the same values returns false
    // while the first is still running.
    _key = std::move(wanted);
    _formatName = settingsPreviewFormatName(held.paperSize);
    const DateTime now = _deps.now ? _deps.now() : DateTime::now();
    SaleDocument sample = settingsPreviewSampleSale(l, now);
    PdfInvoiceOptions options = settingsPreviewOptions(held, sources, l);
    // Numbers each painting so that a late one can be recognized. If request 1 ends after request
    // 2 has begun, it finds _requests at 2 and drops its pages.
    const int request = ++_requests;
    // Set before the signal, so that a slot connected directly already sees the painting state.
    _painting = true;
    emit restarted();
    QCoro::Task<void> painting = paint(request, std::move(sample), held.paperSize, std::move(options), key);
    startGuarded(std::move(painting));
    return true;
}

// The parameters are taken by value because the coroutine outlives the locals of refresh.
QCoro::Task<void> SettingsInvoicePreview::paint(int request, SaleDocument sample, PaperSize paper,
                                                PdfInvoiceOptions options, QString key) {
    // Shared by the worker and this coroutine, so the list stays alive until both have let go of
    // it.
    auto pages = std::make_shared<QList<QImage>>();
    const QPageLayout format = pdfPreviewFormat(paper);
    // Scales the page to a fixed pixel width whatever the paper: a page 595 points wide gets
    // kSettingsPreviewPageWidth / 595 pixels per point.
    const double pixelsPerPoint = kSettingsPreviewPageWidth / format.fullRect(QPageLayout::Point).width();
    // The worker owns copies of everything it paints from: this preview may
    // be gone when it ends.
    std::function<void()> work = [pages, sample = std::move(sample), format, options = std::move(options),
                                  pixelsPerPoint] {
        *pages = PdfInvoice::buildPages(sample, format, options, pixelsPerPoint);
    };
    // Becomes null when the preview is destroyed, which makes it the way to find out after the
    // wait whether members may be touched.
    QPointer<SettingsInvoicePreview> self(this);
    bool failed = false;
    try {
        co_await runOnWorkerThread(std::move(work));
    } catch (const std::exception& error) {
        failed = true;
        log::warn(log::tag::print, QStringLiteral("Settings preview not painted"), QString::fromUtf8(error.what()));
    }
    // The null test must come first, since _requests is itself a member. An outdated request
    // leaves _painting set, because the newer one is still running and clears it.
    if (!self || request != _requests) co_return;
    // A failed painting publishes an empty list instead of leaving the previous pages in place.
    if (failed) pages->clear();
    _painting = false;
    _pages = std::move(*pages);
    // Set together with the pages and before the signal, so that a slot reads a matching pair.
    _shownKey = std::move(key);
    emit pagesChanged();
}

}  // namespace vyk
