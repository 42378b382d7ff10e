/*
 * Checks that small settings writes, a language pick or the drawer switch, change one field of the
 * stored document and leave an unreadable document untouched. The writes go through a
 * SettingsUpdate that the fixture binds to a notifier on a temporary SQLite file. The notifier is
 * opened on first use, so a test that needs particular stored text has to write it before the
 * first call to notifier() or update(). The tests at the end cover language names and the shortcut
 * reference and need no database.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/settings/hotkey_reference.h"
#include "application/settings/settings_field_writes.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

/// A settings notifier on a real SQLite file, opened over what is stored.
class SettingsFieldWritesTest : public ::testing::Test {
protected:
    void SetUp() override { database = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite"))); }

    PosSettingsNotifier& notifier() {
        if (!settings) {
            db::PosDatabase* db = database.get();
            settings = std::make_unique<PosSettingsNotifier>(
                [db]() -> QCoro::Task<db::PosDatabase*> { co_return db; }, nullptr);
            settings->start();
            // A failed read is expected in one test, which looks at the status afterwards, so the
            // exception must not end the test here.
            try {
                testing::waitForTask(settings->document());
            } catch (...) {
            }
        }
        return *settings;
    }
    // Wraps the notifier as the function the writers expect. It holds a plain pointer, so it may
    // only be used while the fixture lives.
    SettingsUpdate update() {
        PosSettingsNotifier* n = &notifier();
        return [n](PosSettingsNotifier::Edit edit) { return n->update(std::move(edit)); };
    }

    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> database;
    // Declared after the database, and so destroyed before it: the notifier works through a raw
    // pointer to that object.
    std::unique_ptr<PosSettingsNotifier> settings;
};

TEST_F(SettingsFieldWritesTest, ALanguagePickWritesOnlyTheLanguage) {
    PosSettings value;
    value.printerHost = QStringLiteral("10.0.0.5");
    value.apiConfig.v3BaseUrl = QStringLiteral("https://127.0.0.1:8443/api/");
    value.openDrawer = false;
    // Saves values that differ from the defaults first. Comparing the whole document afterwards
    // then shows that the language pick did not reset the printer, server or drawer.
    testing::waitForTask(notifier().save(value));
    EXPECT_EQ(testing::waitForTask(writeLocaleCode(update(), QStringLiteral("fr"))), std::nullopt);
    PosSettings expected = value;
    expected.localeCode = QStringLiteral("fr");
    EXPECT_EQ(*notifier().value(), expected);
    EXPECT_EQ(testing::waitForTask(writeOpenDrawer(update(), true)), std::nullopt);
    EXPECT_TRUE(notifier().value()->openDrawer);
    EXPECT_EQ(notifier().value()->localeCode, "fr");
}

TEST_F(SettingsFieldWritesTest, AnUnreadableDocumentIsLeftAloneAndTheFailureReported) {
    const QString unreadable = QStringLiteral("\"not an object\"");
    database->setSetting(PosSettings::kSettingKey, unreadable);
    ASSERT_EQ(notifier().status(), PosSettingsNotifier::Status::failed);
    EXPECT_NE(testing::waitForTask(writeLocaleCode(update(), QStringLiteral("en"))), std::nullopt);
    EXPECT_NE(testing::waitForTask(writeOpenDrawer(update(), false)), std::nullopt);
    EXPECT_EQ(database->getSetting(PosSettings::kSettingKey), unreadable)
        << "the stored server and printers must not become the defaults";
}

TEST(LanguagePickerChoicesTest, DisplayNamesAndOtherLanguages) {
    EXPECT_EQ(otherLocaleCodes(QStringLiteral("fr")), (QStringList{"en", "vi"}));
    EXPECT_EQ(otherLocaleCodes(QStringLiteral("en")), (QStringList{"fr", "vi"}));
    // An unknown code is treated like Vietnamese: "vi" is missing from the others offered, and the
    // display name below is the Vietnamese one.
    EXPECT_EQ(otherLocaleCodes(QStringLiteral("de")), (QStringList{"en", "fr"}));
    EXPECT_EQ(localeDisplayName(QStringLiteral("de")), "Tiếng Việt");
    EXPECT_EQ(localeDisplayName(QStringLiteral("fr")), "Français");
}

TEST(HotkeyReferenceTest, ThreeSectionsInEveryLanguage) {
    const QList<HotkeySection> fr = hotkeySections(test::fr());
    ASSERT_EQ(fr.size(), 3);
    EXPECT_EQ(fr[2].heading, "Restaurant");
    EXPECT_EQ(fr[0].entries.size(), 14);
    EXPECT_EQ(fr[1].entries.size(), 14);
    EXPECT_EQ(fr[2].entries.size(), 11);
    for (const HotkeySection& section : fr) EXPECT_EQ(section.entries.first().key, "Enter");
    const QList<HotkeySection> vi = hotkeySections(test::vi());
    EXPECT_EQ(vi[0].heading, "Bán chọn sản phẩm");
    EXPECT_EQ(vi[2].entries[3].description, "In bếp (món mới gọi)");
    EXPECT_EQ(hotkeysTitle(test::en()), "Shortcut");
}

}  // namespace
}  // namespace vyk
