// The receipt designer: a 50-line invoice through a designed K80 template
// (two lines per item) beside the standard layout of the same document in the
// same run; a character typed in a label box to the rebuilt, scaled preview
// at K80 and K58; selecting another line (rebuilds nothing); and the first
// paint of the designer once both entries are loaded.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoro/QCoroTask>

#include "application/receipt_designer/designer_rules.h"
#include "application/receipt_designer/receipt_designer_state.h"
#include "core/app_fonts.h"
#include "core/money_format.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/designed_receipt_widget.h"
#include "hardware/printer/thermal_raster.h"
#include "l10n/app_localizations.h"
#include "ui/screens/receipt_designer/receipt_designer_screen.h"
#include "bench_app.h"

namespace receipt_designer_bench {

namespace {

using namespace vyk;

// Each benchmark calls this before building anything, so a single benchmark picked by a filter
// runs with the same fonts and number format as a full run.
void ensureDesignerApplication() {
    vyk::bench::benchApplication();
    loadAppFonts();
    applyNumberFormat(QStringLiteral("vi"));
}

SaleDocument fiftyLineInvoice() {
    SaleDocument d{.id = QStringLiteral("BL1"), .code = QStringLiteral("BL.241214.3.00012")};
    for (int i = 0; i < 50; ++i) {
        // Quantities cycle 1, 2, 3 over the lines, so their amounts cycle 29000, 58000, 87000.
        const int count = i % 3 + 1;
        // Indexes 0, 5, 10 and so on carry a 10 percent reduction, ten lines of the fifty, which
        // gives the ReductionDisplay field that twoLineK80 turns on a non-zero value. The number
        // in the name starts at 1.
        d.details.push_back(SaleLine{.productName = QStringLiteral("Cà phê sữa đá Sài Gòn số %1").arg(i + 1),
                                     .quantity = Decimal(count),
                                     .productPrice = Decimal(29000),
                                     .price = Decimal(29000),
                                     .reductionPercent = Decimal(i % 5 == 0 ? 10 : 0),
                                     .amount = Decimal(29000 * count)});
    }
    d.quantity = Decimal(100);
    d.amount = Decimal(2900000);
    d.updDttm = DateTime::local(2024, 12, 14, 10, 25);
    return d;
}

// Starts from the default K80 invoice, takes it through designerSaveBill, then forces five item
// fields visible. Lines with other names keep the visibility they had in the default template.
TemplateBill twoLineK80() {
    TemplateBill bill = designerSaveBill(loadDefaultTemplate(TemplateType::invoice, QStringLiteral("K80"), QStringLiteral("vi")));
    bill = bill.mapLines([](TemplateLine line) {
        if (line.name == u"Quantity" || line.name == u"Price" || line.name == u"ReductionDisplay" ||
            line.name == u"DetailAmount" || line.name == u"ProductName") {
            line.visible = true;
        }
        return line;
    });
    bill.numberLine = 2;
    return bill;
}

// Leaves designedTemplate unset, so the caller decides the layout: BM_DesignedK80Fifty fills it in
// and BM_StandardK80Fifty does not. Everything else in the request must stay the same for both, or
// their times can no longer be compared.
ThermalReceiptRequest benchRequest() {
    ThermalReceiptRequest r;
    r.settings.paperSize = PaperSize::k80;
    r.settings.useDesignedInvoice = false;
    r.document = fiftyLineInvoice();
    r.storeName = QStringLiteral("Tạp hóa Minh Anh");
    r.storeAddress = QStringLiteral("12 Nguyễn Huệ, Quận 1");
    // The request holds a bare pointer, so the localizations object has to outlive every request
    // made here.
    r.l = &lookupAppLocalizations(AppLanguage::Vi);
    return r;
}

void BM_DesignedK80Fifty(benchmark::State& state) {
    ensureDesignerApplication();
    ThermalReceiptRequest r = benchRequest();
    // Set before the loop, so loading and adapting the template is not part of the measured time.
    r.designedTemplate = twoLineK80();
    for (auto _ : state) {
        const ReceiptBlockPtr layout = buildThermalReceiptWidget(r, std::nullopt, std::nullopt);
        // Keep the width equal to the one in BM_StandardK80Fifty; a different raster size would
        // change the work apart from the layout.
        benchmark::DoNotOptimize(renderLayoutToRaster(*layout, 576, r.l));
    }
}
BENCHMARK(BM_DesignedK80Fifty)->Unit(benchmark::kMillisecond);

void BM_StandardK80Fifty(benchmark::State& state) {
    ensureDesignerApplication();
    const ThermalReceiptRequest r = benchRequest();
    for (auto _ : state) {
        const ReceiptBlockPtr layout = buildThermalReceiptWidget(r, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(renderLayoutToRaster(*layout, 576, r.l));
    }
}
BENCHMARK(BM_StandardK80Fifty)->Unit(benchmark::kMillisecond);

/// A designer host with nothing behind it.
class BenchDesignerHost : public ReceiptDesignerHost {
public:
    bool isShown() const override { return true; }
    bool hasSnackBarHost() const override { return false; }
    void showSnackBar(const QString&) override {}
    void close() override {}
    const AppLocalizations& l10n() const override { return lookupAppLocalizations(AppLanguage::Vi); }
};

// The coroutines here return without awaiting anything, and the two writers drop what they are
// given. Loading therefore needs no database or network, and a benchmark measures the designer
// rather than its sources.
ReceiptDesignerState::Dependencies benchDesignerDeps() {
    return ReceiptDesignerState::Dependencies{
        .refreshTemplates = []() -> QCoro::Task<bool> { co_return true; },
        .settings = []() -> QCoro::Task<PosSettings> { co_return PosSettings{}; },
        .currentSettings = []() -> std::optional<PosSettings> { return PosSettings{}; },
        .saveTemplate = [](TemplateType, TemplateBill) -> QCoro::Task<void> { co_return; },
        .setPaperSize = [](PaperSize) -> QCoro::Task<void> { co_return; },
    };
}

/// A loaded designer state on the given paper.
std::unique_ptr<ReceiptDesignerState> loadedDesigner(BenchDesignerHost& host, const QString& paper) {
    // The state is given the host by reference. Both callers declare the host before the designer,
    // so it is destroyed after it.
    auto designer = std::make_unique<ReceiptDesignerState>(benchDesignerDeps(), host);
    designer->_init();  // every dependency answers at once
    // K80 is taken as the paper in place after loading, so only another paper needs the switch,
    // and that has to follow _init.
    if (paper != u"K80") designer->_changePaper(paper);
    designer->_onLineFocused(QStringLiteral("Welcome"));
    return designer;
}

void BM_DesignerKeystroke(benchmark::State& state) {
    ensureDesignerApplication();
    BenchDesignerHost host;
    // Only the argument 58 selects K58; any other value falls back to K80.
    const QString paper = state.range(0) == 58 ? QStringLiteral("K58") : QStringLiteral("K80");
    auto designer = loadedDesigner(host, paper);
    QString text = QStringLiteral("Xin chào");
    // With the 20 taken off below, the preview is scaled to 259 pixels wide for K58 and 319 for
    // K80.
    const int strip = paper == u"K58" ? 279 : 339;
    for (auto _ : state) {
        // The text grows by one character per pass and never repeats, so an image made for an
        // earlier text cannot serve the new one.
        text += u'a';
        designer->setLineText(QStringLiteral("Welcome"), text);
        const QImage& image = designer->previewImage();
        benchmark::DoNotOptimize(image.scaledToWidth(strip - 20, Qt::SmoothTransformation));
    }
    // A running total for this designer, to be read against the iteration count; it is not a
    // per-pass figure.
    state.counters["rebuilds"] = designer->previewBuilds();
}
BENCHMARK(BM_DesignerKeystroke)->Arg(80)->Arg(58)->Unit(benchmark::kMillisecond);

void BM_DesignerSelectLine(benchmark::State& state) {
    ensureDesignerApplication();
    BenchDesignerHost host;
    auto designer = loadedDesigner(host, QStringLiteral("K80"));
    // Builds the preview once ahead of the loop, so the first build falls neither in the timing
    // nor in the count taken on the next line.
    designer->previewImage();
    const int before = designer->previewBuilds();
    bool flip = false;
    for (auto _ : state) {
        // Goes Footer, Title, Footer and so on. Since loadedDesigner left Welcome focused, even
        // the first pass is a real change of selection.
        designer->_onLineFocused(flip ? QStringLiteral("Title") : QStringLiteral("Footer"));
        flip = !flip;
        benchmark::DoNotOptimize(designer->previewImage());
    }
    // Only builds made inside the loop count here, so 0 means that selecting a line reused the
    // image.
    state.counters["rebuilds"] = designer->previewBuilds() - before;
}
BENCHMARK(BM_DesignerSelectLine)->Unit(benchmark::kMicrosecond);

void BM_DesignerFirstPaint(benchmark::State& state) {
    ensureDesignerApplication();
    for (auto _ : state) {
        // Creating, sizing and loading the screen happen with the clock paused. A new screen per
        // pass is needed because a second grab of the same one would no longer be a first paint.
        state.PauseTiming();
        ReceiptDesignerScreen screen(
            [](ReceiptDesignerHost& host) { return std::make_unique<ReceiptDesignerState>(benchDesignerDeps(), host); },
            [] {});
        screen.resize(1100, 780);
        screen.state()._init();
        state.ResumeTiming();
        benchmark::DoNotOptimize(screen.grab());
    }
}
BENCHMARK(BM_DesignerFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace receipt_designer_bench
