// The counter lock's screens: the lock opened to its first paint (goal 16 ms)
// and a digit to repainted dots (2 ms); an offline unlock against a
// 500-person bundle, the match on its worker (the longest UI-thread stretch
// meanwhile under 16 ms, the attempt within 1.2x the desk's attemptOffline
// alone in the same run); a permission change re-evaluating 40 lock badges
// (1 ms); and a cart change that leaves the seller's name as it was, which
// must lay out nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "application/container/provider_container.h"
#include "application/counter/counter_lock_state.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "core/counter/counter_bundle_store.h"
#include "core/current_sale.h"
#include "data/local/pos_database.h"
#include "domain/counter/counter_gateway.h"
#include "domain/json.h"
#include "domain/secure/memory_secure_storage.h"
#include "ui/screens/counter/counter_lock_screen.h"
#include "ui/widgets/counter_lock_marks.h"
#include "ui/widgets/counter_seller_line.h"
#include "ui/widgets/pin_pad.h"
#include "ui/widgets/v1_button.h"
#include "bench_app.h"

namespace counter_screens_bench {

namespace {

using namespace vyk;

// Lets plain code wait for a coroutine: an inner coroutine awaits the task and sets a flag, while
// this function turns the event loop until the flag is up. The caller's UI thread therefore keeps
// handling timers and replies during the wait, which LoopStretch relies on. The task has to finish
// normally, since the flag is set only after co_await returns.
template <typename T>
T runToEnd(QCoro::Task<T> task) {
    // An optional, so that T needs no default constructor; it is filled before the flag is set and
    // can be dereferenced once the loop ends.
    std::optional<T> result;
    bool done = false;
    // The lambda captures nothing and takes everything as parameters, because a coroutine's
    // parameters live in its own frame while captures would die with the temporary lambda. The
    // task is moved into that frame; the two references point at locals here, which outlive the
    // coroutine because the loop waits for it.
    [](QCoro::Task<T> t, std::optional<T>& out, bool& finished) -> QCoro::Task<void> {
        out.emplace(co_await t);
        finished = true;
    }(std::move(task), result, done);
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return std::move(*result);
}

// The same wait for a task without a value, where the flag alone tells that it is finished.
void runToEndVoid(QCoro::Task<void> task) {
    bool done = false;
    [](QCoro::Task<void> t, bool& finished) -> QCoro::Task<void> {
        co_await t;
        finished = true;
    }(std::move(task), done);
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

/// A server that never answers: every call falls back to the device.
class UnreachableCounterGateway : public CounterGateway {
public:
    // The co_return after the throw is never reached, but it makes the function a coroutine. The
    // exception is therefore kept in the returned task and raised at the caller's co_await, as a
    // failed network call would be; without it the throw would leave the call itself. The other
    // overrides follow the same pattern.
    QCoro::Task<CounterUnlockResult> unlock(QString, QString, std::optional<QString>, std::optional<QString>) override {
        throw CounterOffline();
        co_return CounterRejected{};
    }
    QCoro::Task<CounterUnlockResult> setNewPin(QString, QString, QString, QString, QString) override {
        throw CounterOffline();
        co_return CounterRejected{};
    }
    QCoro::Task<QStringList> forgotPin(QString, QString, QString) override {
        throw CounterOffline();
        co_return QStringList();
    }
    QCoro::Task<QList<CounterStaff>> staff(QString, QString) override {
        throw CounterOffline();
        co_return QList<CounterStaff>();
    }
    QCoro::Task<CounterStaffBundle> staffBundle(QString, QString) override {
        throw CounterOffline();
        co_return CounterStaffBundle{};
    }
    QCoro::Task<int> offlineReport(QList<CounterOfflineEvent>, QString, QString, QString) override {
        throw CounterOffline();
        co_return 0;
    }
    QCoro::Task<CounterPermissionSet> myPermissions(QString) override {
        throw CounterOffline();
        co_return CounterPermissionSet{};
    }
};

/// A container for one store on a temporary database and a memory keyring,
/// without a server (every call goes offline).
struct CounterBenchWorld {
    // Declared before the container, so it is destroyed after it: the container lets go of its
    // database before the directory holding the file is removed.
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;
    CounterBenchWorld() {
        vyk::bench::benchApplication();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(
                std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")))),
            counterSecureStorageProvider.overrideWithValue(std::make_shared<MemorySecureStorage>()),
            counterGatewayProvider.overrideWithValue(
                std::static_pointer_cast<CounterGateway>(std::make_shared<UnreachableCounterGateway>())),
        });
        // The account and location are the ones under which OfflineUnlockAgainst500 saves its
        // bundle; change them together.
        Session session;
        session.accountId = QStringLiteral("ACC");
        session.userId = QStringLiteral("U1");
        session.locationId = QStringLiteral("LOC");
        container->read(sessionProvider).set(session);
    }
    // The badge and seller line benchmarks call this before building their widgets; the lock
    // benchmarks leave both switches as they are.
    void counterModeOn() {
        container->read(rolePermFeatureProvider).set(true);
        container->read(counterDeviceSessionActiveProvider).set(true);
    }
};

/// A 500-person bundle hashed as a server hashes it (1000 PBKDF2 rounds).
QByteArray bundleOf500() {
    const QByteArray pinSalt = QByteArrayLiteral("bench-pin-salt");
    const QByteArray cardSalt = QByteArrayLiteral("bench-card-salt");
    Json staff = Json::array();
    for (int i = 0; i < 500; ++i) {
        // Gives distinct four-digit PINs from 1000 to 1499. The last entry, i = 499, has PIN 1499,
        // which the unlock benchmark enters.
        const QString pin = QStringLiteral("%1").arg(1000 + i);
        const QString pinHash = QString::fromLatin1(
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), pinSalt, 1000, 32).toHex());
        // A card takes a single HMAC-SHA256 with the salt as its key, not the 1000 rounds of a
        // PIN, so nearly all the cost of building the bundle lies in the PINs.
        const QString cardHash = QString::fromLatin1(
            QMessageAuthenticationCode::hash(QStringLiteral("CARD%1").arg(i).toUtf8(), cardSalt,
                                             QCryptographicHash::Sha256)
                .toHex());
        staff.push_back(Json{{"user_id", std::to_string(i)},
                             {"user_name", QStringLiteral("u%1").arg(i).toStdString()},
                             {"full_name", QStringLiteral("Person %1").arg(i).toStdString()},
                             {"role_names", Json::array({"Thu ngân"})},
                             {"counter", Json::array({"counter.sell"})},
                             {"pin_status", "active"},
                             {"pin_offline_hash", pinHash.toStdString()},
                             {"card_offline_hash", cardHash.toStdString()}});
    }
    // The salts travel as base64 and the hashes above as hex. The iteration count written here
    // must stay equal to the rounds passed to deriveKeyPbkdf2, or a PIN hashed from the bundle's
    // own figures would no longer match.
    const Json bundle{{"generated_at", DateTime::now().toQDateTime().toString(Qt::ISODate).toStdString()},
                      {"pin_salt", pinSalt.toBase64().toStdString()},
                      {"card_salt", cardSalt.toBase64().toStdString()},
                      {"pin_iterations", 1000},
                      {"staff", staff}};
    return QByteArray::fromStdString(bundle.dump());
}

// Lets a CounterLockState run without a screen: change notices do nothing, so the unlock time
// holds no painting, and the forgotten-PIN sheet answers at once with a cancel.
class BenchLockHost : public CounterLockHost {
public:
    void changed() override {}
    void showSnack(const QString&) override {}
    QCoro::Task<ForgotPinOutcome> showForgotPinSheet() override { co_return ForgotPinOutcome::cancelled; }
    void closeWith(std::optional<CounterOperator>) override { ++closes; }
    void goToSignIn() override {}
    int closes = 0;
};

void LockOpenedToFirstPaint(benchmark::State& state) {
    CounterBenchWorld world;
    // One image serves all passes, so its allocation stays out of the measured time.
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        CounterLockScreen::Options options;
        options.mode = CounterLockMode::switchOperator;
        options.embedded = false;
        auto* screen = new CounterLockScreen(*world.container, options);
        screen->resize(1280, 800);
        // Rendering into an image paints the widget tree without showing a window, so the figure
        // does not depend on a window system's expose events.
        screen->render(&frame);
        state.PauseTiming();
        delete screen;
        // Delivers what building and deleting the screen left in the event queue while the clock
        // is stopped, so that it is not charged to a later pass.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(LockOpenedToFirstPaint)->Unit(benchmark::kMillisecond);

void DigitToRepaintedDots(benchmark::State& state) {
    CounterBenchWorld world;
    CounterLockScreen::Options options;
    auto* screen = new CounterLockScreen(*world.container, options);
    screen->resize(1280, 800);
    QImage dots(screen->dots()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The digit goes straight to the state, so key or mouse delivery is not part of the
        // figure.
        screen->state().onDigit(QStringLiteral("5"));
        screen->dots()->render(&dots);
        state.PauseTiming();
        // Takes the digit back outside the timing, so each pass measures a first digit and the
        // entry does not grow from pass to pass.
        screen->state().onClear();
        state.ResumeTiming();
    }
    // The screen was built on the world's container, so it has to go while the world still exists.
    delete screen;
}
BENCHMARK(DigitToRepaintedDots)->Unit(benchmark::kMicrosecond);

/// The longest gap between two turns of the UI loop while `work` runs.
struct LoopStretch {
    // A 1 ms timer ticks on the UI thread and each tick notes the time since the one before. If a
    // slot holds the thread for 12 ms, no tick can run meanwhile and the next one sees a gap of
    // about 12 ms. A gap counts only once a tick ends it, and an idle loop still shows about 1 ms.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    LoopStretch() {
        tick.setInterval(1);
        // The slot captures this, so the object must stay where it was built. The connection ends
        // with the timer, which is a member.
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        // The clock starts before the timer, because the first tick measures its gap from zero on
        // this clock.
        clock.start();
        tick.start();
    }
};

// Runs twice: argument 0 awaits the desk's attemptOffline alone, argument 1 enters the same PIN
// through a CounterLockState. Dividing the second time by the first gives the ratio the goal
// speaks of.
void OfflineUnlockAgainst500(benchmark::State& state) {
    CounterBenchWorld world;
    CounterBundleStore bundles(world.container->read(counterSecureStoreProvider));
    // Hashing 500 PINs at 1000 rounds is slow, so the bundle is built and saved once, before the
    // timed loop.
    runToEndVoid(bundles.save(QStringLiteral("ACC"), QStringLiteral("LOC"), bundleOf500()));
    auto desk = world.container->read(counterOfflineDeskProvider);
    const bool viaScreen = state.range(0) == 1;
    BenchLockHost host;
    double longestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last person's PIN: every entry is hashed before the match.
        desk->mirrorOnline(0);
        // Each pass gets a new lock, built while the clock is stopped, so no entry or result of
        // the previous unlock carries over.
        std::shared_ptr<CounterLockState> lock;
        if (viaScreen) {
            lock = std::make_shared<CounterLockState>(*world.container, host,
                                                      CounterLockState::Options{CounterLockMode::open, false, {}});
        }
        LoopStretch stretch;
        state.ResumeTiming();
        if (viaScreen) {
            // No confirming call follows the digits: the fourth one has to start the attempt by
            // itself, and the loop below then waits for busy() to fall.
            for (QChar d : QStringLiteral("1499")) lock->onDigit(QString(d));
            while (lock->busy()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        } else {
            const std::optional<QString> pin = QStringLiteral("1499");
            // Left empty, so the attempt goes by PIN and not by card.
            const std::optional<QString> card;
            runToEnd(desk->attemptOffline(pin, card, DateTime::now()));
        }
        state.PauseTiming();
        // Nanoseconds to milliseconds, keeping the worst stretch of all passes; an average would
        // hide a single long freeze.
        longestMs = std::max(longestMs, double(stretch.longest) / 1e6);
        state.ResumeTiming();
    }
    state.counters["ui_stretch_ms"] = longestMs;
}
BENCHMARK(OfflineUnlockAgainst500)->Arg(0)->Arg(1)->ArgNames({"viaLockScreen"})->Unit(benchmark::kMillisecond)->Iterations(5);

void FortyBadgesOnAPermissionChange(benchmark::State& state) {
    CounterBenchWorld world;
    world.counterModeOn();
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    const QStringList keys = {QStringLiteral("counter.discount"), QStringLiteral("counter.return"),
                              QStringLiteral("counter.void_draft"), QStringLiteral("counter.open_drawer")};
    // Four keys over 40 badges give ten badges to each key. The layout hands the badges to the
    // panel, which is destroyed before the world they read from.
    for (int i = 0; i < 40; ++i)
        layout->addWidget(new CounterLockBadge(*world.container, keys[i % 4], new V1Button(QStringLiteral("B"), [] {})));
    panel.resize(400, 1600);
    CounterOperator a;
    a.userId = QStringLiteral("a");
    a.keys = {QStringLiteral("counter.sell")};
    CounterOperator b = a;
    b.userId = QStringLiteral("b");
    // None of the badges asks for counter.sell, operator a's only key, while b holds the keys of
    // 20 badges. Each switch thus changes the rights behind half the badges and leaves the other
    // 20 without their key.
    b.keys = {QStringLiteral("counter.discount"), QStringLiteral("counter.return")};
    auto& operators = world.container->read(counterOperatorNotifierProvider);
    bool flip = false;
    for (auto _ : state) {
        // The first pass sets a, the second b, and so on, so no pass sets the operator that is
        // already there.
        operators.set((flip = !flip) ? a : b);
    }
}
BENCHMARK(FortyBadgesOnAPermissionChange)->Unit(benchmark::kMicrosecond);

/// Counts layout requests reaching a widget.
struct LayoutRequests : QObject {
    int count = 0;
    // Returns false so that the request still reaches the widget and the layout work it causes is
    // done as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

void SellerLineOnA200LineCartChange(benchmark::State& state) {
    CounterBenchWorld world;
    world.counterModeOn();
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* line = new CounterSellerLine(*world.container);
    layout->addWidget(line);
    panel.resize(400, 60);
    panel.show();
    // Settles the layout work of the first show before the filters go in, so the count starts from
    // a panel at rest.
    QCoreApplication::processEvents();
    LayoutRequests requests;
    // Both widgets are watched: a change inside the line posts its request to the line, while a
    // change of the line's own size hint posts one to the panel.
    panel.installEventFilter(&requests);
    line->installEventFilter(&requests);
    auto& sale = world.container->read(currentSaleProvider);
    for (auto _ : state) {
        // A cart change (a line's quantity on a long cart) with the same seller.
        emit sale.changed();
        // Qt posts layout requests instead of sending them. Delivering them here puts them into
        // the count and their cost into the pass that caused them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The total over all passes, not an average, so a single relayout shows as something other
    // than 0.
    state.counters["relayouts"] = requests.count;
}
BENCHMARK(SellerLineOnA200LineCartChange)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace counter_screens_bench
