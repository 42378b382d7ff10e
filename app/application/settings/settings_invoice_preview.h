#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "application/settings/settings_held_values.h"
#include "core/receipt_template_config.h"
#include "core/session.h"
#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/pdf_invoice.h"

namespace vyk {

class AppLocalizations;
class DateTime;

/// What the settings preview reads besides the held values, each none while
/// it is not there: the signed-in store (hotline, logo), the stored
/// document's receipt layout and the store parameters (title, footer).
struct SettingsPreviewSources {
    std::optional<Session> session{};
    std::optional<ReceiptTemplateConfig> receiptLayout{};
    std::optional<SystemParams> params{};
};

/// The sale the settings preview prints: a walk-in customer buying a bottle
/// of water and three soft drinks, 55 000 paid in cash.
SaleDocument settingsPreviewSampleSale(const AppLocalizations& l, const DateTime& now);

/// The trimmed name field, or the field's own label when it is blank (the
/// saved default name never shows here).
QString settingsPreviewStoreName(const SettingsHeldValues& held, const AppLocalizations& l);

/// What the invoice builder is given for the held values.
PdfInvoiceOptions settingsPreviewOptions(const SettingsHeldValues& held, const SettingsPreviewSources& sources,
                                         const AppLocalizations& l);

/// "A4" for A4 paper, "A5" for any other: the one page format offered.
QString settingsPreviewFormatName(PaperSize paper);

/// Name, address, phone, paper, invoice template and logo size joined by
/// "|": a new key asks for a new viewer.
QString settingsPreviewKey(const SettingsHeldValues& held, const SettingsPreviewSources& sources,
                           const AppLocalizations& l);

/// The pages are painted this many pixels wide, the widest a viewer shows them.
inline constexpr int kSettingsPreviewPageWidth = 900;

/// The invoice preview of the settings page without its widgets: on a new
/// key it paints the sample invoice's pages on a worker, and shows the pages
/// of the newest request only.
class SettingsInvoicePreview : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<const AppLocalizations&()> texts{};
        std::function<SettingsPreviewSources()> sources{};
        /// Unset: DateTime::now().
        std::function<DateTime()> now{};
    };

    explicit SettingsInvoicePreview(Dependencies dependencies, QObject* parent = nullptr);

    /// The page was rebuilt with these held values: starts painting when they
    /// show something else than the current pages. True when it started.
    bool refresh(const SettingsHeldValues& held);
    /// Forgets the key, so the next refresh paints again (the texts changed).
    void invalidate() { _key.reset(); }

    const QString& key() const { return _shownKey; }
    const QList<QImage>& pages() const { return _pages; }
    /// The page format of the newest request.
    const QString& formatName() const { return _formatName; }
    /// Pages are being painted for the newest request.
    bool painting() const { return _painting; }
    /// How many paintings were asked for.
    int requests() const { return _requests; }

signals:
    /// The newest request's pages are in.
    void pagesChanged();
    /// A request with a new key began (a new viewer stands in for the old).
    void restarted();

private:
    QCoro::Task<void> paint(int request, SaleDocument sample, PaperSize paper, PdfInvoiceOptions options,
                            QString key);

    Dependencies _deps;
    /// Key and language of the newest request.
    std::optional<std::pair<QString, QString>> _key;
    QString _shownKey;
    QString _formatName;
    QList<QImage> _pages;
    bool _painting = false;
    int _requests = 0;
};

}  // namespace vyk
