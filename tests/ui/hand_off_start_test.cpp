// A start with "--sso-file": the application root reads the hand-off file in
// a temporary home folder, signs in against the demo store on 127.0.0.1 and
// opens the store selection, or shows why not on the sign-in screen.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sign_in/sso_login.h"
#include "core/app_log.h"
#include "core/log_directory.h"
#include "core/log_test_support.h"
#include "data/local/pos_database.h"
#include "domain/json.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

class HandOffStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        _oldHome = qgetenv("HOME");
        ASSERT_TRUE(QDir().mkpath(home()));
        qputenv("HOME", QFile::encodeName(home()));
        setLogDirectoryOverride(dir.filePath(QStringLiteral("logs")));
        store = std::make_unique<test::DemoStore>(service, test::DemoStore::builtInSeed());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    }
    void TearDown() override {
        root.reset();
        setLogDirectoryOverride(QString());
        qputenv("HOME", _oldHome);
        AppLog::reset();
    }

    QString home() const { return dir.filePath(QStringLiteral("home")); }

    QString writeFile(const Json& version) {
        const Json file{{"v", version},
                        {"token", store->issueHandOffToken(0).toStdString()},
                        {"apiBase", store->baseUrl().toStdString()},
                        {"domain", "demo"},
                        {"createdAt", DateTime::nowUtc().toIso8601().toStdString()}};
        const QString path = home() + QStringLiteral("/launch.json");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(file.dump()));
        return path;
    }

    /// The root with the real hand-off hooks over otherwise recording neighbours.
    void startApp(const QString& handOffPath) {
        AppRoot::Options options;
        options.installLog = false;
        auto hooks = neighbours.hooks;
        options.overrides = {databaseProvider.overrideWithValue(database),
                             shellNeighboursProvider.overrideWith([hooks](const Ref& ref) {
                                 installSsoLoginHooks(*hooks, ref.container());
                                 return hooks;
                             })};
        const QStringList arguments{QStringLiteral("--api-base=") + store->baseUrl(), QStringLiteral("--sso-file"),
                                    handOffPath};
        root = std::make_unique<AppRoot>(arguments, options);
        root->resize(1280, 800);
        root->show();
        ASSERT_TRUE(test::waitUntil([&] { return root->started(); }));
    }
    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }

    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    test::FakeWebService service;
    std::unique_ptr<test::DemoStore> store;
    std::shared_ptr<db::PosDatabase> database;
    test::RecordingNeighbours neighbours;
    std::unique_ptr<AppRoot> root;

private:
    QByteArray _oldHome;
};

TEST_F(HandOffStartTest, AHandOffFileOpensTheStoreSelection) {
    const QString file = writeFile(1);
    startApp(file);
    ASSERT_TRUE(test::waitUntil([&] { return path() == QLatin1String("/location"); }, 10000)) << path().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    ProviderContainer& container = *root->container();
    ASSERT_TRUE(container.read(sessionProvider).state());
    EXPECT_EQ(container.read(sessionProvider).state()->authSource, AuthSource::sso);
    auto* screen = root->findChild<LocationSelectScreen*>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen->locations().size() == 2; }, 10000));
    test::saveShellScreenInEachLanguage(*root, QStringLiteral("hand_off_location"), [&] {
        auto* shown = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
        return shown && shown->locations().size() == 2;
    });
}

TEST_F(HandOffStartTest, ARefusedFileLeavesTheSignInScreenWithTheReason) {
    startApp(writeFile("1"));
    auto screen = [&] { return root->findChild<LoginScreen*>(); };
    ASSERT_TRUE(test::waitUntil(
        [&] { return path() == QLatin1String("/login") && screen() && screen()->error().has_value(); }));
    // The root speaks the device's language: Vietnamese on a new terminal.
    EXPECT_EQ(screen()->error(), QStringLiteral("nội dung tệp phiên sai định dạng"));
    EXPECT_FALSE(root->container()->read(sessionProvider).state());
    // The reason stays with the sign-in, so the page built again in another
    // language shows it too.
    test::saveShellScreenInEachLanguage(*root, QStringLiteral("hand_off_refused"), [&] {
        auto* shown = qobject_cast<LoginScreen*>(root->router()->currentPage());
        return shown && shown->error().has_value() && shown->isVisible();
    });
}

}  // namespace
}  // namespace vyk
