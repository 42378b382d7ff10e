// The print settings previews: the thermal sample built and painted (K80,
// K58), one A4 PDF preview page painted into an image (the screen does this
// on a worker thread), and a paper switch K80 → A4 → K58 on the state with
// what the UI thread then does for its preview. Target: 16 ms each.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "application/print_settings/print_preview.h"
#include "application/print_settings/print_settings_state.h"
#include "core/app_fonts.h"
#include "domain/date_time.h"
#include "l10n/app_localizations.h"
#include "bench_app.h"

namespace print_settings_bench {

namespace {

using namespace vyk;

void ensurePrintBenchApplication() {
    vyk::bench::benchApplication();
    loadAppFonts();
}

PosSettings benchSettings(PaperSize paper) {
    PosSettings settings;
    settings.paperSize = paper;
    settings.storeName = QStringLiteral("Cửa hàng Minh Anh");
    settings.storeAddress = QStringLiteral("12 Lý Thường Kiệt, Hà Nội");
    settings.storePhone = QStringLiteral("024 3826 1234");
    return settings;
}

void thermalPreview(benchmark::State& state, PaperSize paper) {
    ensurePrintBenchApplication();
    const SaleDocument sample = printSettingsSampleSale(DateTime::now());
    const PosSettings settings = benchSettings(paper);
    const PrintPreviewContext context;
    for (auto _ : state) {
        const ThermalReceiptRequest request = thermalPreviewRequest(settings, false, context, appL10n(), sample);
        QImage image = renderThermalPreview(request);
        benchmark::DoNotOptimize(image);
    }
}

void BM_ThermalPreviewK80(benchmark::State& state) {
    thermalPreview(state, PaperSize::k80);
}
BENCHMARK(BM_ThermalPreviewK80)->Unit(benchmark::kMillisecond);

void BM_ThermalPreviewK58(benchmark::State& state) {
    thermalPreview(state, PaperSize::k58);
}
BENCHMARK(BM_ThermalPreviewK58)->Unit(benchmark::kMillisecond);

void BM_PdfPreviewA4Page(benchmark::State& state) {
    ensurePrintBenchApplication();
    const SaleDocument sample = printSettingsSampleSale(DateTime::now());
    const PosSettings settings = benchSettings(PaperSize::a4);
    const PrintPreviewContext context;
    for (auto _ : state) {
        const PdfInvoiceOptions options = pdfPreviewOptions(settings, context, appL10n(), sample);
        QList<QImage> pages = renderPdfPreviewPages(sample, PaperSize::a4, options, 1.25);
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_PdfPreviewA4Page)->Unit(benchmark::kMillisecond);

/// A host that shows nothing.
class SilentPrintBenchHost : public PrintSettingsHost {
public:
    void showSnack(const QString&) override {}
    bool isShown() const override { return true; }
};

/// What the UI thread does on a paper change: the thermal picture is built
/// and painted; for a sheet only the options and the key are made, the page
/// itself is painted on a worker thread.
void previewAfterSwitch(const PrintSettingsState& printState, const SaleDocument& sample) {
    const PosSettings pending = printState.pending();
    const PrintPreviewContext context;
    if (isSheet(pending.paperSize)) {
        const PdfInvoiceOptions options = pdfPreviewOptions(pending, context, appL10n(), sample);
        PdfPreviewKey key = pdfPreviewKey(pending, options, appL10n());
        benchmark::DoNotOptimize(key);
    } else {
        QImage image = renderThermalPreview(thermalPreviewRequest(pending, false, context, appL10n(), sample));
        benchmark::DoNotOptimize(image);
    }
}

void BM_PaperSwitchK80ToA4ToK58(benchmark::State& state) {
    ensurePrintBenchApplication();
    SilentPrintBenchHost host;
    PrintSettingsState::Dependencies deps{
        .updateSettings = [](PosSettingsNotifier::Edit) -> QCoro::Task<void> { co_return; },
        .loadPrinters = [](QString) -> QCoro::Task<PrinterList> {
            PrinterList none;
            co_return none;
        },
        .testPrint = [](TestPrintRequest) -> QCoro::Task<QString> { co_return QString(); },
        .texts = []() -> const AppLocalizations& { return appL10n(); },
    };
    PrintSettingsState printState(std::move(deps), host, false);
    printState.setStored(benchSettings(PaperSize::k80));
    const SaleDocument sample = printSettingsSampleSale(DateTime::now());
    for (auto _ : state) {
        for (PaperSize paper : {PaperSize::k80, PaperSize::a4, PaperSize::k58}) {
            printState.setPaperSize(paper);
            previewAfterSwitch(printState, sample);
        }
    }
    state.counters["switches"] = benchmark::Counter(3, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PaperSwitchK80ToA4ToK58)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace print_settings_bench
