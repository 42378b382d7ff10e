// The LAN set-up dialog over a page: opened on a saved server, pinged on
// loopback, with its pictures under build/<preset>/screens/settings/.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <map>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/settings_providers.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "ui/screens/settings/sync_config_dialog.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;

TEST(SyncConfigDialogTest, ASavedServerThatDoesNotAnswerShowsFailed) {
    QTemporaryDir dir;
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    // Built by hand rather than by a fixture. The container shares ownership of the database, and
    // both are destroyed before dir removes the folder.
    auto container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
    PosSettings saved;
    saved.lanMode = LanMode::client;
    saved.lanServerHost = QStringLiteral("127.0.0.1");
    saved.lanServerName = QStringLiteral("QUAY-1");
    container->read(posSettingsProvider).start();
    testing::waitForTask(container->read(posSettingsProvider).save(saved));
    // Looked up with at(), which throws for a missing key, so a language added to the pictures
    // needs its word here too.
    const std::map<QString, QString> failed{
        {QStringLiteral("vi"), QStringLiteral("Thất bại")},
        {QStringLiteral("en"), QStringLiteral("Failed")},
        {QStringLiteral("fr"), QStringLiteral("Échec")},
    };
    for (const QString& lang : test::pictureLanguages()) {
        test::LanguageScope language(lang);
        // Made anew for each language, so a dialog from the turn before cannot be found on the
        // overlay stack.
        QWidget window;
        window.resize(900, 640);
        window.setStyleSheet(QStringLiteral("background: #151515;"));
        window.show();
        // Started without waiting, because the dialog's task ends when the dialog closes. The test
        // needs it open to read the result, and checks finished() after Escape.
        auto dialog = test::start(test::asDone(showSyncConfigDialog(&window, *container)));
        ASSERT_TRUE(test::waitUntil([&] { return V1OverlayStack::of(&window)->top() != nullptr; }));
        QLabel* reach = nullptr;
        // The label has no text until the ping has its result, so the poll waits for text as well
        // as for the label, for up to 8 seconds. It looks the label up again on each try.
        ASSERT_TRUE(test::waitUntil([&] {
            reach = V1OverlayStack::of(&window)->top()->findChild<QLabel*>(QStringLiteral("syncReachability"));
            return reach && !reach->text().isEmpty();
        }, 8000));
        EXPECT_EQ(reach->text(), failed.at(lang));
        EXPECT_TRUE(test::saveWindowIn(&window, QStringLiteral("settings"), QStringLiteral("lan_dialog_failed"), lang));
        test::press(V1OverlayStack::of(&window)->top(), Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return dialog.finished(); }));
    }
    EXPECT_EQ(container->read(posSettingsProvider).value()->lanServerHost, "127.0.0.1")
        << "a failed ping leaves the choice as saved";
}

}  // namespace
}  // namespace vyk
