/*
 * Drives the LAN set-up state with no network and no dialog. A scripted probe stands in for
 * beacons and pings, a recording host takes the messages, and the settings are written through a
 * real notifier to a temporary SQLite file. makeState() opens a state on whatever is stored, so a
 * test saves its starting settings and sets its probe before calling it. The test then waits for
 * search(), select() or setServerMode() and compares the state with stored(), which shows what was
 * written.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>
#include <chrono>

#include "application/restaurant/lan_probe.h"
#include "application/settings/sync_config_state.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

/// Beacons and ping answers from a script.
class ScriptedLanProbe : public LanProbe {
public:
    // Records the host even when the answer is no, so a test can tell a failed ping from one never
    // made. A host missing from reachable counts as not answering.
    QCoro::Task<bool> ping(QString host, std::optional<QString>, std::optional<QString>) const override {
        pinged << host;
        co_return reachable.contains(host);
    }
    // Passes each beacon to onFound and then returns the same list. With no co_await inside, the
    // search is over as soon as it starts; ListeningLanProbe is for tests that need it still
    // running.
    QCoro::Task<std::vector<LanServerInfo>> discover(QString accountId, QString locationId,
                                                     std::function<void(const LanServerInfo&)> onFound) const override {
        searchedFor << accountId + QLatin1Char('/') + locationId;
        for (const LanServerInfo& info : beacons) onFound(info);
        co_return beacons;
    }
    std::vector<LanServerInfo> beacons;
    QStringList reachable;
    // Mutable because ping() and discover() are const in the interface yet have to record their
    // calls.
    mutable QStringList pinged;
    mutable QStringList searchedFor;
};

/// Reports its beacons at once, then keeps listening until released (or a
/// few seconds pass), as a real search does for its 10 s.
class ListeningLanProbe : public ScriptedLanProbe {
public:
    QCoro::Task<std::vector<LanServerInfo>> discover(QString accountId, QString locationId,
                                                     std::function<void(const LanServerInfo&)> onFound) const override {
        searchedFor << accountId + QLatin1Char('/') + locationId;
        for (const LanServerInfo& info : beacons) onFound(info);
        // Checks the flag every 10 ms for at most 300 turns, about 3 seconds, so a test that fails
        // before releasing it cannot leave the search running for good.
        for (int turn = 0; turn < 300 && !*released; ++turn) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return beacons;
    }
    // Held by pointer so that the test can release a search while the coroutine is suspended.
    std::shared_ptr<bool> released = std::make_shared<bool>(false);
};

class MessageRecordingSyncHost : public SyncConfigHost {
public:
    void showMessage(const QString& text, const QString& title) override { messages << title + ": " + text; }
    bool isShown() const override { return true; }
    QStringList messages;
};

class SyncConfigStateTest : public ::testing::Test {
protected:
    void SetUp() override { database = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite"))); }

    // Creates the notifier on first use instead of in SetUp(), so a test can put its own text in
    // the database before it is read. A failed load is swallowed here: the broken document is a
    // case under test, seen through status().
    PosSettingsNotifier& notifier() {
        if (!settings) {
            db::PosDatabase* db = database.get();
            settings = std::make_unique<PosSettingsNotifier>(
                [db]() -> QCoro::Task<db::PosDatabase*> { co_return db; }, nullptr);
            settings->start();
            try {
                testing::waitForTask(settings->document());
            } catch (...) {
            }
        }
        return *settings;
    }
    // Uses the probe as it is at this moment, so a test replacing it must do so first.
    // serverStarts is read when a start is asked for and may change later. valueOrDefault() lets
    // the state open even when the document could not be read.
    std::unique_ptr<SyncConfigState> makeState() {
        PosSettingsNotifier* n = &notifier();
        SyncConfigState::Dependencies deps{
            .updateSettings = [n](PosSettingsNotifier::Edit edit) { return n->update(std::move(edit)); },
            .session = [] {
                Session session;
                session.accountId = QStringLiteral("A-1");
                session.locationId = QStringLiteral("L-1");
                return std::optional<Session>(session);
            },
            .probe = probe,
            .startLanServer = [this]() -> QCoro::Task<bool> { co_return serverStarts; },
            .texts = []() -> const AppLocalizations& { return test::en(); },
        };
        auto state = std::make_unique<SyncConfigState>(std::move(deps), host);
        state->open(n->valueOrDefault());
        return state;
    }
    // Dereferences the loaded value, so it suits tests whose document could be read.
    PosSettings stored() { return *notifier().value(); }

    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> database;
    std::unique_ptr<PosSettingsNotifier> settings;
    std::shared_ptr<ScriptedLanProbe> probe = std::make_shared<ScriptedLanProbe>();
    MessageRecordingSyncHost host;
    bool serverStarts = true;
};

// A single beacon needs no choice: the search itself selects it, writes client mode with its host
// and name, and pings it. The recorded "A-1/L-1" is the session's account and location.
TEST_F(SyncConfigStateTest, OneServerHeardIsSelectedSavedAndPinged) {
    probe->beacons = {LanServerInfo{"QUAY-1", "127.0.0.1", "A-1", "L-1"}};
    probe->reachable = {"127.0.0.1"};
    auto state = makeState();
    EXPECT_TRUE(probe->pinged.isEmpty()) << "nothing saved: nothing pinged";
    testing::waitForTask(state->search());
    EXPECT_EQ(probe->searchedFor, QStringList{"A-1/L-1"});
    ASSERT_TRUE(state->selected());
    EXPECT_EQ(state->reachable(), true);
    EXPECT_EQ(stored().lanMode, LanMode::client);
    EXPECT_EQ(stored().lanServerHost, "127.0.0.1");
    EXPECT_EQ(stored().lanServerName, "QUAY-1");
}

TEST_F(SyncConfigStateTest, NothingHeardSavesStandaloneAndTwoAreLeftToPick) {
    PosSettings saved;
    saved.lanMode = LanMode::client;
    saved.lanServerHost = QStringLiteral("127.0.0.9");
    // Has nothing to do with the LAN. It is stored to show that the later write edits the document
    // instead of replacing it.
    saved.printerHost = QStringLiteral("10.0.0.5");
    testing::waitForTask(notifier().save(saved));
    auto state = makeState();
    // Reads the list once and returns, without waiting for a ping to come. Opening the state on a
    // saved server must therefore have pinged already.
    ASSERT_TRUE(testing::waitForTask([](ScriptedLanProbe* p) -> QCoro::Task<bool> { co_return !p->pinged.isEmpty(); }(probe.get())));
    EXPECT_EQ(state->reachable(), false);
    testing::waitForTask(state->search());
    EXPECT_TRUE(state->notFound());
    EXPECT_FALSE(state->selected());
    EXPECT_EQ(stored().lanMode, LanMode::standalone);
    EXPECT_EQ(stored().lanServerHost, "");
    EXPECT_EQ(stored().printerHost, "10.0.0.5") << "only the three LAN fields are written";

    probe->beacons = {LanServerInfo{"A", "127.0.0.2", "A-1", "L-1"}, LanServerInfo{"B", "127.0.0.3", "A-1", "L-1"},
                      LanServerInfo{"B again", "127.0.0.3", "A-1", "L-1"}};
    testing::waitForTask(state->search());
    EXPECT_EQ(state->candidates().size(), 2) << "one row per address";
    EXPECT_FALSE(state->searching());
    testing::waitForTask(state->select(state->candidates().at(1)));
    EXPECT_EQ(stored().lanServerHost, "127.0.0.3");
    EXPECT_TRUE(state->candidates().isEmpty());
}

TEST_F(SyncConfigStateTest, ServerModeThatCannotStartTurnsBackAndSearches) {
    auto state = makeState();
    testing::waitForTask(state->setServerMode(true));
    EXPECT_EQ(stored().lanMode, LanMode::server);
    EXPECT_TRUE(host.messages.isEmpty());

    // Same call, other outcome: now the start reports false, so the state gives a message, leaves
    // server mode and searches. No beacon is scripted, so that search ends in standalone.
    serverStarts = false;
    testing::waitForTask(state->setServerMode(true));
    EXPECT_EQ(host.messages, QStringList{"Information: Can not start server mode"});
    EXPECT_FALSE(state->serverMode());
    EXPECT_FALSE(state->busy());
    EXPECT_EQ(stored().lanMode, LanMode::standalone);
    EXPECT_EQ(probe->searchedFor.size(), 1) << "client mode without a server searches at once";
}

TEST_F(SyncConfigStateTest, LeavingServerModeEndsBusyWhileTheSearchRunsAndAHeardServerCanBePicked) {
    auto listening = std::make_shared<ListeningLanProbe>();
    listening->beacons = {LanServerInfo{"A", "127.0.0.2", "A-1", "L-1"}, LanServerInfo{"B", "127.0.0.3", "A-1", "L-1"}};
    probe = listening;
    // Two ways out of server mode that both lead to a search. With starts true the mode goes on
    // and is then switched off; with starts false the attempt to switch it on fails. That is why
    // the call below passes !c.starts.
    struct Case {
        const char* name;
        bool starts;
    };
    for (const Case c : {Case{"switched off", true}, Case{"failed to start", false}}) {
        *listening->released = false;
        serverStarts = c.starts;
        auto state = makeState();
        if (c.starts) testing::waitForTask(state->setServerMode(true));
        // Off after on, or on that fails and turns back: either way the search starts.
        testing::waitForTask(state->setServerMode(!c.starts));
        EXPECT_FALSE(state->busy()) << c.name;
        EXPECT_TRUE(state->searching()) << c.name;
        // Both servers are listed before the search has returned, because they arrive through
        // onFound. Picking one must not have to wait for the search to end.
        ASSERT_EQ(state->candidates().size(), 2) << c.name;
        testing::waitForTask(state->select(state->candidates().at(1)));
        EXPECT_FALSE(state->searching()) << c.name;
        EXPECT_EQ(stored().lanMode, LanMode::client) << c.name;
        EXPECT_EQ(stored().lanServerHost, "127.0.0.3") << c.name;
        *listening->released = true;
        // The search's end changes nothing once a server was picked.
        testing::waitForTask(QCoro::sleepFor(std::chrono::milliseconds(60)));
        ASSERT_TRUE(state->selected()) << c.name;
        EXPECT_EQ(state->selected()->ip, "127.0.0.3") << c.name;
        EXPECT_TRUE(state->candidates().isEmpty()) << c.name;
        // Puts default settings back and forgets the pings, so the second case does not open on
        // the server picked in the first.
        PosSettings reset;
        testing::waitForTask(notifier().save(reset));
        listening->pinged.clear();
    }
}

TEST_F(SyncConfigStateTest, AnUnreadableDocumentIsNotReplacedByDefaults) {
    // Written before the first notifier() call, which is what loads the document. After that call
    // the text would no longer be read at start.
    database->setSetting(PosSettings::kSettingKey, QStringLiteral("{broken"));
    ASSERT_EQ(notifier().status(), PosSettingsNotifier::Status::failed);
    auto state = makeState();
    testing::waitForTask(state->setServerMode(true));
    // The state opened on defaults, yet saving them would wipe out whatever the user's document
    // held. The edit must end as a write error with the stored text untouched, character for
    // character.
    EXPECT_TRUE(state->writeError().has_value());
    EXPECT_EQ(database->getSetting(PosSettings::kSettingKey), QStringLiteral("{broken"));
}

}  // namespace
}  // namespace vyk
