// The settings page offscreen: "/settings" built and painted, the longest of
// the turns after that first paint (the cards left, one per turn), a typed
// character to "Unsaved changes", a key typed beside the A4 preview and the
// new pages coming in, and a change of language rebuilding the page with its
// edits (targets: 16 ms, 16 ms, 2 ms, 16 ms each, 16 ms).
//
// A server switch on a busy terminal: 10 000 waiting uploads and 5 000
// customers marked for upload in a temporary database. The switch holds them
// all for the server left (in the settings write's turn, so it must stay
// within a frame), and the drain's next page, which skips held rows, beside
// the same page on a queue without held rows (target 1.2×).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/settings_providers.h"
#include "application/settings/settings_invoice_preview.h"
#include "core/app_fonts.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/upload_holds.h"
#include "domain/date_time.h"
#include "l10n/app_localizations.h"
#include "ui/screens/settings/settings_kit.h"
#include "ui/screens/settings/settings_preview_view.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/widgets/v1_text_input.h"
#include "bench_app.h"

namespace settings_screens_bench {

namespace {

using namespace vyk;

void ensureSettingsBenchApplication() {
    vyk::bench::benchApplication();
    loadAppFonts();
}

/// Runs the event loop until `done` or 10 s.
template <typename Predicate>
bool settingsBenchWait(Predicate done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return done();
}

/// A window with the stored settings read, for the page's benchmarks.
struct SettingsPageBench {
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;

    explicit SettingsPageBench(PaperSize paper, QSize size) {
        std::vector<Override> overrides{databaseProvider.overrideWithValue(
            std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite"))))};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        PosSettingsNotifier& settings = container->read(posSettingsProvider);
        settings.start();
        settingsBenchWait([&] { return settings.status() == PosSettingsNotifier::Status::ready; });
        PosSettings value = *settings.value();
        value.storeName = QStringLiteral("Quán Phở Sài Gòn");
        value.storeAddress = QStringLiteral("12 Lý Thường Kiệt, Hà Nội");
        value.paperSize = paper;
        bool written = false;
        [](PosSettingsNotifier& n, PosSettings v, bool& done) -> QCoro::Task<void> {
            co_await n.save(std::move(v));
            done = true;
        }(settings, value, written);
        settingsBenchWait([&] { return written; });
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(size);
        window.show();
    }
    SettingsScreen* open() {
        auto* screen = new SettingsScreen(*container, std::nullopt, SettingsScreen::Navigation{[] {}, [](const QString&) {}});
        window.layout()->addWidget(screen);
        return screen;
    }
    /// A few turns of the event loop: what the later cards left to lay out.
    void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    /// Lays out and paints the window as a frame would.
    void paint() {
        QCoreApplication::sendPostedEvents();
        window.repaint();
    }
};

/// "/settings" built, laid out and painted on a 1280 × 800 window.
void BM_SettingsFirstPaint(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsPageBench bench(PaperSize::k80, QSize(1280, 800));
    for (auto _ : state) {
        SettingsScreen* screen = bench.open();
        bench.paint();
        state.PauseTiming();
        delete screen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsFirstPaint)->Unit(benchmark::kMillisecond);

/// The turns after the first paint, where the cards left wait to be built,
/// laid out and painted one per turn: the longest of those turns.
void BM_SettingsLongestLaterTurn(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsPageBench bench(PaperSize::k80, QSize(1280, 800));
    for (auto _ : state) {
        SettingsScreen* screen = bench.open();
        bench.paint();
        qint64 longest = 0;
        for (int turn = 0; turn < 30; ++turn) {
            QElapsedTimer clock;
            clock.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, clock.nsecsElapsed());
        }
        if (!screen->sectionsBuilt()) state.SkipWithError("cards still waiting after 30 turns");
        state.SetIterationTime(double(longest) / 1e9);
        delete screen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_SettingsLongestLaterTurn)->UseManualTime()->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void measuredTypeOne(QLineEdit* name, SettingsScreen* screen) {
        name->insert(QStringLiteral("0"));
        QCoreApplication::sendPostedEvents();
        screen->actionBar()->repaint();
}
/// One character typed into a fresh page to the bar showing "Unsaved changes" painted.
void BM_SettingsCharacterToUnsaved(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsPageBench bench(PaperSize::k80, QSize(1280, 800));
    for (auto _ : state) {
        state.PauseTiming();
        SettingsScreen* screen = bench.open();
        bench.paint();
        // The cards that wait for later turns are in before anyone types.
        settingsBenchWait([&] { return screen->sectionsBuilt(); });
        bench.paint();
        bench.settle();
        QLineEdit* name = screen->field(SettingsField::storePhone)->lineEdit();
        state.ResumeTiming();
        measuredTypeOne(name, screen);
        if (!screen->actionBar()->unsavedLabel()->isVisible()) state.SkipWithError("no unsaved mark");
        state.PauseTiming();
        delete screen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsCharacterToUnsaved)->Unit(benchmark::kMicrosecond);

/// Typing the store name beside the A4 side preview (1440 wide): the UI
/// thread's part of one key (the painting runs on a worker), arg 0; the new
/// pages coming in and the preview repainted, arg 1.
void BM_SettingsTypingBesideA4Preview(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsPageBench bench(PaperSize::a4, QSize(1440, 860));
    SettingsScreen* screen = bench.open();
    bench.paint();
    screen->finishSections();
    bench.paint();
    SettingsInvoicePreview& preview = screen->invoicePreview();
    settingsBenchWait([&] { return !preview.painting() && !preview.pages().isEmpty(); });
    QLineEdit* name = screen->field(SettingsField::storeName)->lineEdit();
    const QList<QImage> pages = preview.pages();
    int typed = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            name->insert(QString(QChar(u'a' + typed++ % 26)));
            QCoreApplication::sendPostedEvents();
            screen->repaint();
        } else {
            screen->sidePreview()->pages()->setPages(pages);
            screen->sidePreview()->repaint();
        }
    }
    settingsBenchWait([&] { return !preview.painting(); });
    delete screen;
}
BENCHMARK(BM_SettingsTypingBesideA4Preview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// A change of language: the page on top built again in the other language
/// with its held edits, as the application root does, and painted.
void BM_SettingsLanguageChange(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsPageBench bench(PaperSize::k80, QSize(1280, 800));
    SettingsScreen* screen = bench.open();
    bench.paint();
    screen->field(SettingsField::storePhone)->lineEdit()->insert(QStringLiteral("0901"));
    bool french = false;
    for (auto _ : state) {
        french = !french;
        applyAppLocale(QLocale(french ? QStringLiteral("fr") : QStringLiteral("vi")));
        const QVariant carried = screen->carriedState();
        delete screen;
        screen = bench.open();
        screen->adoptCarriedState(carried);
        bench.paint();
        if (!screen->state().dirty()) state.SkipWithError("the edits were lost");
    }
    applyAppLocale(QLocale(QStringLiteral("vi")));
    delete screen;
}
BENCHMARK(BM_SettingsLanguageChange)->Unit(benchmark::kMillisecond);

const QString kSettingsBenchLegacy = QStringLiteral("http://legacy.shop.test:8180");
const QString kSettingsBenchV3 = QStringLiteral("https://api.shop.test:443");

/// A database with `waiting` pending invoices and `marked` dirty customers.
struct SettingsBenchStore {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    SyncOwner owner{QStringLiteral("A1"), QStringLiteral("quanly"), QStringLiteral("L1")};

    SettingsBenchStore(const QString& file, int waiting, int marked) {
        database = std::make_shared<db::PosDatabase>(dir.filePath(file));
        queueWaiting(waiting);
        database->rawUpdate(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO customers (customer_id, customer_name, is_dirty) "
                           "SELECT 'C' || i, 'Khách ' || i, 1 FROM n"),
            {std::int64_t(marked)}, {QStringLiteral("customers")}, db::UpdateKind::Insert);
        SyncQueue::ensureIndexes(*database);
    }

    /// `waiting` more pending invoices of the owner.
    void queueWaiting(int waiting) {
        database->rawUpdate(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO sync_queue (sync_type, entity_id, payload, sync_status, attempts, created_at, "
                           "owner_account_id, owner_user_name, owner_location_id) "
                           "SELECT 'Invoice', 'E' || i, '{\"orderCode\":\"BL.' || i || '\"}', 'PENDING', 0, "
                           "strftime('%s', 'now'), 'A1', 'quanly', 'L1' FROM n"),
            {std::int64_t(waiting)}, {QStringLiteral("sync_queue")}, db::UpdateKind::Insert);
    }
};

/// The switch itself: every waiting upload held for the server left, then
/// the switch back frees them again (two writes per iteration).
void BM_ServerSwitchHolds10kUploadsAnd5kCustomers(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsBenchStore store(QStringLiteral("switch.sqlite"), 10000, 5000);
    for (auto _ : state) {
        db::upload_holds::onServerChange(*store.database, kSettingsBenchLegacy, kSettingsBenchV3);
        db::upload_holds::onServerChange(*store.database, kSettingsBenchV3, kSettingsBenchLegacy);
    }
    state.SetLabel("two switches per iteration");
}
BENCHMARK(BM_ServerSwitchHolds10kUploadsAnd5kCustomers)->Unit(benchmark::kMillisecond);

/// The question before the save: what a switch would hold.
void BM_CountHoldableUploads(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsBenchStore store(QStringLiteral("count.sqlite"), 10000, 5000);
    for (auto _ : state) benchmark::DoNotOptimize(db::upload_holds::countHoldable(*store.database));
}
BENCHMARK(BM_CountHoldableUploads)->Unit(benchmark::kMillisecond);

/// The drain's next page: 20 rows of the current server behind 10 000 held
/// ones (arg 1), the same 20 rows alone (arg 0), behind 10 000 rows of
/// another user (arg 2), which wait the same way, or split 10 and 10 around
/// 10 000 rows held for the server left by a flip back (arg 3).
void BM_DrainPageBehindHeldRows(benchmark::State& state) {
    ensureSettingsBenchApplication();
    const bool held = state.range(0) == 1;
    const bool flippedBack = state.range(0) == 3;
    SettingsBenchStore store(QStringLiteral("drain.sqlite"), held || state.range(0) == 2 ? 10000 : 0, 0);
    if (held) db::upload_holds::onServerChange(*store.database, kSettingsBenchLegacy, kSettingsBenchV3);
    if (state.range(0) == 2) {
        store.database->execute(QStringLiteral("UPDATE sync_queue SET owner_user_name = 'thungan'"));
    }
    SyncQueue queue(*store.database);
    for (int i = 0; i < 20; ++i) {
        if (flippedBack && i == 10) {
            db::upload_holds::onServerChange(*store.database, kSettingsBenchLegacy, kSettingsBenchV3);
            store.queueWaiting(10000);
            db::upload_holds::onServerChange(*store.database, kSettingsBenchV3, kSettingsBenchLegacy);
        }
        queue.enqueueSync(QStringLiteral("Invoice"), QStringLiteral("N%1").arg(i), QStringLiteral("{}"), store.owner);
    }
    const DateTime now = DateTime::now();
    for (auto _ : state) {
        auto page = queue.pendingSync(now, store.owner);
        if (page.size() != 20) state.SkipWithError("the page does not hold the 20 current rows");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_DrainPageBehindHeldRows)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace settings_screens_bench
