/*
 * Drives the settings page's state without any widgets. A scripted host stands in for the page, a
 * real settings notifier keeps the document in a temporary SQLite file, and small lambdas supply
 * the session, the sign-out and the LAN calls. A test stores a document, builds a state that
 * copies it, edits the held values and saves them through the notifier's update. What happened is
 * then read from the stored document, the host's records and the fixture's counters. The document
 * has to be stored before the state is built, because a state keeps its first copy.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QTemporaryDir>
#include <deque>

#include "application/settings/settings_screen_state.h"
#include "core/template_bill.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "l10n/app_localizations.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

/// Records what the state shows and answers its questions from a script.
class ScriptedSettingsHost : public SettingsScreenHost {
public:
    void showSnack(const QString& text) override { snacks << text; }
    void hideSnack() override { ++hidden; }
    // Takes the next scripted answer and finishes without suspending. With no answer left it says
    // no, so a question the test did not expect acts like Cancel; the recorded titles show whether
    // anything was asked.
    QCoro::Task<bool> confirm(QString title, QString, QString yes, QString) override {
        questions << title;
        yesLabels << yes;
        bool answer = false;
        // front() on an empty deque is undefined, so the script is checked before it is read.
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    void goToSignIn() override { ++signInShown; }
    bool isShown() const override { return shown; }

    QStringList snacks;
    QStringList questions;
    QStringList yesLabels;
    // Used up from the front, one per question, so the order here is the order of the questions.
    std::deque<bool> answers;
    int hidden = 0;
    int signInShown = 0;
    bool shown = true;
};

// The account is fixed at "A-1" and the location defaults to "L-1"; the tests for saving and for
// the LAN search compare against these ids.
Session settingsTestSession(UserRole role, const QString& locationId = QStringLiteral("L-1")) {
    Session session;
    session.accountId = QStringLiteral("A-1");
    session.locationId = locationId;
    session.role = role;
    return session;
}

/// The device settings on a real SQLite file and a settings page state on them.
class SettingsScreenStateTest : public ::testing::Test {
protected:
    void SetUp() override { openNotifier(); }

    // Can be called again within a test: the database stays open and only the notifier is
    // replaced, which makes it read the document afresh.
    void openNotifier() {
        if (!database) database = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        // The lambda keeps a plain pointer, so the database has to outlive the notifier. The order
        // of the members below sees to that.
        db::PosDatabase* db = database.get();
        settings = std::make_unique<PosSettingsNotifier>(
            [db]() -> QCoro::Task<db::PosDatabase*> { co_return db; }, nullptr);
        settings->start();
        // Waiting throws when the stored document cannot be read. The exception is dropped here
        // because that test looks at the notifier's status instead.
        try {
            testing::waitForTask(settings->document());
        } catch (...) {
        }
    }

    void store(const PosSettings& value) { testing::waitForTask(settings->save(value)); }
    // Gives the notifier's current value, not a fresh read of the file. It dereferences the
    // pointer, so it may be called only once a document has loaded.
    PosSettings stored() const { return *settings->value(); }

    // Builds a state as the page would, wired to the fixture's members. The lambdas read those
    // members at each call, so changing the session, the texts or the LAN answer also affects a
    // state that already exists.
    std::unique_ptr<SettingsScreenState> makeState(std::optional<QString> section = std::nullopt) {
        // The state keeps this pointer through its update lambda, so a state made before
        // openNotifier() is called again must not be saved afterwards.
        PosSettingsNotifier* notifier = settings.get();
        SettingsScreenState::Dependencies deps{
            .updateSettings = [notifier](PosSettingsNotifier::Edit edit) { return notifier->update(std::move(edit)); },
            .texts = [this]() -> const AppLocalizations& { return *texts; },
            .session = [this] { return session; },
            .signOut = [this] {
                // Besides counting, this clears the session, so whatever follows in the same test
                // runs signed out.
                ++signOuts;
                session.reset();
            },
            .findLanServer = [this](QString account, QString location) -> QCoro::Task<std::optional<QString>> {
                // Both ids go into one string, so a single comparison checks which account and
                // which location were searched for.
                searchedFor = account + QLatin1Char('/') + location;
                co_return lanAnswer;
            },
            .startLanServer = [this]() -> QCoro::Task<bool> {
                ++lanStarts;
                co_return lanStartWorks;
            },
            .loadPrinters = {},
        };
        auto state = std::make_unique<SettingsScreenState>(std::move(deps), host, std::move(section));
        // Without a loaded document value() is null and the state is left without a stored copy; a
        // test that wants one has to call setStored itself.
        if (const PosSettings* value = settings->value()) state->setStored(*value);
        return state;
    }

    // True means the document was written, even when a later step such as starting the LAN server
    // did not work.
    bool save(SettingsScreenState& state) { return testing::waitForTask(state.save()); }

    // Makes the next write fail in a real way: a second connection to the same file removes the
    // table while the notifier's own connection stays open.
    void dropSettingsTable() {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(dir.filePath(QStringLiteral("pos.sqlite")).toUtf8().constData(), &handle), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(handle, "DROP TABLE app_settings", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(handle);
    }

    // Destruction runs upwards from the last member: the notifier goes before the database it
    // points to, and the folder goes last.
    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> database;
    std::unique_ptr<PosSettingsNotifier> settings;
    ScriptedSettingsHost host;
    const AppLocalizations* texts = &test::en();
    std::optional<Session> session = settingsTestSession(UserRole::admin);
    int signOuts = 0;
    int lanStarts = 0;
    bool lanStartWorks = true;
    std::optional<QString> lanAnswer;
    QString searchedFor;
};

TEST_F(SettingsScreenStateTest, OpeningIsCleanAndEveryEditMarksUnsaved) {
    store(PosSettings{});
    auto state = makeState();
    EXPECT_FALSE(state->dirty()) << "the copy made on opening is not an edit";
    // The default store name is already "VYK POS", so dirtiness follows from a changed value and
    // not from the call itself.
    state->setText(SettingsField::storeName, QStringLiteral("VYK POS"));
    EXPECT_FALSE(state->dirty()) << "the same text again";
    state->setText(SettingsField::storeName, QStringLiteral("Quán Phở"));
    EXPECT_TRUE(state->dirty());

    // A second state on the same document starts clean, because the first one's edits are held in
    // that state and were not saved.
    auto other = makeState();
    other->setActiveSection(3);
    other->expandV3Address();
    EXPECT_FALSE(other->dirty()) << "moving between sections and \"Show more\" are no edits";
    other->setPaperSize(PaperSize::a4);
    EXPECT_TRUE(other->dirty());

    PosSettings later = stored();
    later.storeName = QStringLiteral("Elsewhere");
    // The first setStored fills the held values; this second one arrives with another name and
    // must leave the typed one alone.
    state->setStored(later);
    EXPECT_EQ(state->text(SettingsField::storeName), "Quán Phở") << "a later document never overwrites held values";
}

TEST_F(SettingsScreenStateTest, ApiSectionAndInitialSectionFollowTheRole) {
    store(PosSettings{});
    auto admin = makeState(QStringLiteral("api"));
    // An admin has the API section at index 7, after the seven others. A manager does not get it,
    // so asking for it by name gives no index rather than a wrong one.
    EXPECT_EQ(admin->initialSectionIndex(), 7);
    session = settingsTestSession(UserRole::manager);
    EXPECT_EQ(makeState(QStringLiteral("api"))->initialSectionIndex(), std::nullopt);
    // Signed out there are seven sections as well, yet the server section can still be opened, at
    // index 5.
    session.reset();
    auto signedOut = makeState(QStringLiteral("server"));
    EXPECT_EQ(signedOut->sections().size(), 7);
    EXPECT_EQ(signedOut->initialSectionIndex(), 5);
    EXPECT_TRUE(signedOut->v3AddressExpanded());
    EXPECT_EQ(signedOut->orderTemplateType(), TemplateType::order);
}

TEST_F(SettingsScreenStateTest, SaveWritesOntoTheDocumentAsStoredThen) {
    store(PosSettings{});
    auto state = makeState();
    state->setText(SettingsField::storeName, QStringLiteral("  Quán Phở Sài Gòn "));
    // Another screen writes a field this page does not edit meanwhile.
    testing::waitForTask(settings->update([](const PosSettings& s) {
        PosSettings next = s;
        next.bankAccount = QStringLiteral("999");
        next.lastSaleMode = SaleMode::order;
        return next;
    }));
    // The save edits the document as it is now, not the copy from opening. Writing that copy back
    // would lose the account "999" and the sale mode set in between. The name is trimmed, and the
    // location id comes from the session.
    ASSERT_TRUE(save(*state));
    EXPECT_EQ(stored().storeName, "Quán Phở Sài Gòn");
    EXPECT_EQ(stored().bankAccount, "999");
    EXPECT_EQ(stored().lastSaleMode, SaleMode::order);
    EXPECT_EQ(stored().storeInfoLocationId, "L-1");
    EXPECT_FALSE(state->dirty());
    EXPECT_EQ(host.snacks.last(), "Settings saved");
    EXPECT_EQ(signOuts, 0);
}

TEST_F(SettingsScreenStateTest, HostChecksStopTheSave) {
    struct Case {
        const char* name;
        PrinterTransport transport;
        QString printerHost;
        QString kitchenHost;
        QString refusal;  // empty: written
    };
    // A port typed after the printer's address is split off, but an address without a host is
    // refused, and the kitchen printer's field takes no port. The printer host is checked for the
    // tcp transport and not for windows.
    const Case cases[] = {
        {"address and port split", PrinterTransport::tcp, "10.0.0.5:9101", "", ""},
        {"colon first", PrinterTransport::tcp, ":9100", "", "Printer IP address"},
        {"kitchen with a port", PrinterTransport::tcp, "", "10.0.0.6:9100", "Kitchen printer \"10.0.0.6:9100\""},
        {"windows ignores the printer host", PrinterTransport::windows, " bad host! ", "", ""},
    };
    for (const Case& c : cases) {
        // Each case starts from defaults again, so finding defaults afterwards proves that a
        // refused save wrote nothing.
        store(PosSettings{});
        host.snacks.clear();
        auto state = makeState();
        state->setTransport(c.transport);
        state->setText(SettingsField::printerHost, c.printerHost);
        state->setText(SettingsField::kitchenHost, c.kitchenHost);
        const bool written = save(*state);
        EXPECT_EQ(written, c.refusal.isEmpty()) << c.name;
        if (!c.refusal.isEmpty()) {
            ASSERT_FALSE(host.snacks.isEmpty()) << c.name;
            EXPECT_TRUE(host.snacks.last().contains(c.refusal)) << c.name << ": " << host.snacks.last().toStdString();
            EXPECT_TRUE(state->dirty()) << c.name;
            EXPECT_EQ(stored(), PosSettings{}) << c.name;
        }
    }
    // Reads what the last case left behind: the windows host was stored with its outer spaces
    // trimmed. The windows row therefore has to stay last in the table.
    EXPECT_EQ(stored().printerHost, "bad host!");
    store(PosSettings{});
    auto split = makeState();
    split->setText(SettingsField::printerHost, QStringLiteral("10.0.0.5:9101"));
    ASSERT_TRUE(save(*split));
    EXPECT_EQ(stored().printerHost, "10.0.0.5");
    EXPECT_EQ(stored().printerPort, 9101);
    // The split port goes back into the held fields too, so the page shows what was stored.
    EXPECT_EQ(split->text(SettingsField::printerPort), "9101");
}

TEST_F(SettingsScreenStateTest, ServerSwitchAsksAndOnlyTheSaveSignsOut) {
    // By default V3 is on, so all four groups are set to legacy to have a switch to turn on.
    PosSettings legacy;
    legacy.apiConfig =
        legacy.apiConfig.copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy);
    store(legacy);
    auto state = makeState();
    EXPECT_FALSE(state->held().v3On);

    host.answers = {false};
    testing::waitForTask(state->confirmServerSwitch(true));
    EXPECT_EQ(host.questions.last(), "Switch to the new server (V3)?");
    EXPECT_EQ(host.yesLabels.last(), "Confirm");
    EXPECT_FALSE(state->held().v3On) << "Cancel changes nothing";
    EXPECT_FALSE(state->dirty());

    // Two yes answers, taken in order: one for turning V3 on and one for turning it off again.
    host.answers = {true, true};
    testing::waitForTask(state->confirmServerSwitch(true));
    testing::waitForTask(state->confirmServerSwitch(false));
    EXPECT_EQ(host.questions.last(), "Switch back to the legacy server?");
    EXPECT_EQ(signOuts, 0) << "nobody is signed out before the save";
    // The server held at the save is compared with the stored one, not the number of switches
    // made. Legacy to V3 and back leaves nothing changed, so the session stays.
    ASSERT_TRUE(save(*state));
    EXPECT_EQ(signOuts, 0) << "on and off again: the same server";
    EXPECT_EQ(host.signInShown, 0);

    // This time the switch stays on, so the save writes V3 for every group and then signs out once
    // and shows the sign-in page once.
    host.answers = {true};
    testing::waitForTask(state->confirmServerSwitch(true));
    ASSERT_TRUE(save(*state));
    EXPECT_TRUE(stored().apiConfig.allV3());
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(host.signInShown, 1);
    EXPECT_EQ(host.snacks.last(), "Server changed — please sign in again");
}

TEST_F(SettingsScreenStateTest, AnotherV3OriginIsAServerChange) {
    store(PosSettings{});
    auto state = makeState(QStringLiteral("server"));
    // Only the path grows by "v2/"; scheme, host and port stay the same, and those make up the
    // origin.
    state->setText(SettingsField::v3BaseUrl, ApiConfig::defaultV3BaseUrl() + QStringLiteral("v2/"));
    ASSERT_TRUE(save(*state));
    EXPECT_EQ(signOuts, 0) << "same origin, the token still goes there";

    auto moved = makeState();
    moved->setText(SettingsField::v3BaseUrl, QStringLiteral("https://127.0.0.1:8443/api/"));
    ASSERT_TRUE(save(*moved));
    EXPECT_EQ(stored().apiConfig.v3BaseUrl, "https://127.0.0.1:8443/api/");
    EXPECT_EQ(signOuts, 1) << "the token is never sent to another origin: everyone must sign in there";
    EXPECT_EQ(host.signInShown, 1);

    auto blank = makeState();
    // A blank address is stored as the default one. The sign-out before has already cleared the
    // session, so no count is checked here.
    blank->setText(SettingsField::v3BaseUrl, QStringLiteral("  "));
    ASSERT_TRUE(save(*blank));
    EXPECT_EQ(stored().apiConfig.v3BaseUrl, ApiConfig::defaultV3BaseUrl());
}

TEST_F(SettingsScreenStateTest, ApiBackendSegmentsFollowTheDecisions) {
    PosSettings legacy;
    legacy.apiConfig =
        legacy.apiConfig.copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy);
    store(legacy);
    auto state = makeState();
    EXPECT_TRUE(state->apiSegmentsEnabled());
    EXPECT_FALSE(state->modernBackendAvailable()) << "no intermediate address";
    // With no address for the modern back end the call returns before asking, which the empty list
    // of questions shows.
    testing::waitForTask(state->confirmApiBackendSwitch(ApiBackend::modern));
    EXPECT_TRUE(host.questions.isEmpty());

    legacy.apiConfig.modernBaseUrl = QStringLiteral("http://127.0.0.1:8088/");
    store(legacy);
    // A new state is needed because the old one keeps its first copy and would not take up the
    // address just stored.
    state = makeState();
    testing::waitForTask(state->confirmApiBackendSwitch(ApiBackend::legacy));
    EXPECT_TRUE(host.questions.isEmpty()) << "the held back end again asks nothing";
    host.answers = {true};
    testing::waitForTask(state->confirmApiBackendSwitch(ApiBackend::modern));
    EXPECT_EQ(host.questions.last(), "Change the API backend?");
    EXPECT_TRUE(state->dirty());
    ASSERT_TRUE(save(*state));
    // The switch moves the orders group to modern while auth stays on legacy, and nobody is signed
    // out.
    EXPECT_EQ(stored().apiConfig.orders, ApiBackend::modern);
    EXPECT_EQ(stored().apiConfig.auth, ApiBackend::legacy);
    EXPECT_EQ(signOuts, 0);

    store(PosSettings{});
    EXPECT_FALSE(makeState()->apiSegmentsEnabled()) << "V3 on: every group on the current API";
}

TEST_F(SettingsScreenStateTest, AFailedWriteSignsNobodyOutAndKeepsTheEdits) {
    store(PosSettings{});
    auto state = makeState();
    host.answers = {true};
    // Turning V3 off would sign everyone out once saved, so a sign-out that ran before the write
    // would show up in the counter.
    testing::waitForTask(state->confirmServerSwitch(false));
    // Dropped after the state has its copy, so that loading works and just the write fails.
    dropSettingsTable();
    EXPECT_FALSE(save(*state));
    EXPECT_TRUE(host.snacks.last().startsWith("Error: ")) << host.snacks.last().toStdString();
    EXPECT_EQ(signOuts, 0);
    EXPECT_EQ(host.signInShown, 0);
    // The edits stay held and unsaved after the failure, so the user can save again without
    // entering them anew.
    EXPECT_TRUE(state->dirty());
    EXPECT_FALSE(state->held().v3On);
}

TEST_F(SettingsScreenStateTest, AnUnreadableDocumentIsNeverOverwrittenWithDefaults) {
    // Valid JSON, but an array and not an object, so the notifier cannot take it as settings. It
    // had already loaded in SetUp and has to be opened again to meet this text.
    database->setSetting(PosSettings::kSettingKey, QStringLiteral("[1,2]"));
    openNotifier();
    ASSERT_EQ(settings->status(), PosSettingsNotifier::Status::failed);
    auto state = makeState();
    state->setStored(PosSettings{});  // what a screen showing the default would hold
    state->setLocaleCode(QStringLiteral("en"));
    // The save goes through the notifier's update, which fails without a loaded document.
    // Otherwise the defaults held here would replace text that might still be recovered.
    EXPECT_FALSE(save(*state));
    EXPECT_TRUE(host.snacks.last().startsWith("Error: "));
    EXPECT_EQ(database->getSetting(PosSettings::kSettingKey), QStringLiteral("[1,2]"));
}

TEST_F(SettingsScreenStateTest, ServerModeThatCannotStartFallsBackToStandalone) {
    store(PosSettings{});
    auto state = makeState();
    state->setLanMode(LanMode::server);
    lanStartWorks = false;
    // The save still counts as done because the document was written; just the LAN mode falls
    // back, both in the document and in the held values, so the two agree.
    ASSERT_TRUE(save(*state));
    EXPECT_EQ(lanStarts, 1);
    EXPECT_EQ(host.snacks.last(), "Can not start server mode");
    EXPECT_FALSE(host.snacks.contains("Settings saved"));
    EXPECT_EQ(stored().lanMode, LanMode::standalone);
    EXPECT_EQ(state->held().lanMode, LanMode::standalone);

    // The same state can try again: once the start works, server mode stays stored and the usual
    // message appears.
    lanStartWorks = true;
    state->setLanMode(LanMode::server);
    ASSERT_TRUE(save(*state));
    EXPECT_EQ(stored().lanMode, LanMode::server);
    EXPECT_EQ(host.snacks.last(), "Settings saved");
}

TEST_F(SettingsScreenStateTest, FindServerAsksForThisAccountAndStore) {
    store(PosSettings{});
    auto state = makeState();
    // No answer is set, so nothing is found: the host field stays empty and the state stays clean.
    testing::waitForTask(state->findLanServer());
    EXPECT_EQ(searchedFor, "A-1/L-1");
    EXPECT_EQ(host.snacks.first(), "Scanning the LAN for a server...");
    EXPECT_TRUE(host.snacks.last().startsWith("Not found."));
    EXPECT_EQ(state->text(SettingsField::lanHost), "");
    EXPECT_FALSE(state->dirty());

    lanAnswer = QStringLiteral("127.0.0.1");
    // Changes the language under an existing state; the next message has to come out in
    // Vietnamese, so the texts are fetched anew and not kept from the start.
    texts = &test::vi();
    testing::waitForTask(state->findLanServer());
    // Each of the two searches hides its scanning message once before showing the result, which
    // makes two.
    EXPECT_EQ(host.hidden, 2);
    EXPECT_EQ(host.snacks.last(), "Tìm thấy máy chủ: 127.0.0.1");
    EXPECT_EQ(state->text(SettingsField::lanHost), "127.0.0.1");
    // A found address is filled in as an edit, so it still has to be saved.
    EXPECT_TRUE(state->dirty());
}

}  // namespace
}  // namespace vyk
