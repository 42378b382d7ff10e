/*
 * Stores text settings by key in a SQLite file and reads them back, directly through the database
 * and through the settings repository. A key that was not written gives no value, which differs
 * from a key holding empty text. JSON settings use the same stored text, but it is parsed on
 * reading and must be an object.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/repositories/local_settings_repository.h"
#include "domain/json.h"

namespace vyk::db {
namespace {

class SettingsStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PosDatabase db{dir.filePath(QStringLiteral("settings.sqlite"))};
};

TEST_F(SettingsStore, KeysAreExactAndTheLastWriteWins) {
    EXPECT_FALSE(db.getSetting(QStringLiteral("pos.token")).has_value());
    // A null QString is stored as empty text, so the key exists afterwards.
    db.setSetting(QStringLiteral("pos.token"), QString());
    ASSERT_TRUE(db.getSetting(QStringLiteral("pos.token")).has_value()) << "the empty text is a value";
    EXPECT_TRUE(db.getSetting(QStringLiteral("pos.token"))->isEmpty());

    db.setSetting(QStringLiteral("pos.token"), QStringLiteral("A"));
    db.setSetting(QStringLiteral("pos.token"), QStringLiteral("B"));
    db.setSetting(QStringLiteral("POS.token"), QStringLiteral("upper"));
    EXPECT_EQ(db.getSetting(QStringLiteral("pos.token")), QStringLiteral("B"));
    EXPECT_EQ(db.getSetting(QStringLiteral("POS.token")), QStringLiteral("upper"));
    // Two rows remain: "pos.token", whose second write replaced the first, and "POS.token", since
    // keys are case-sensitive.
    EXPECT_EQ(db.rawSelect(QStringLiteral("SELECT count(*) AS n FROM app_settings"))[0].integer(u"n"), 2);

    // Keys are values, never SQL.
    const QString odd = QStringLiteral("k' OR '1'='1");
    EXPECT_FALSE(db.getSetting(odd).has_value());
    db.setSetting(odd, QStringLiteral("v"));
    EXPECT_EQ(db.getSetting(odd), QStringLiteral("v"));
}

TEST_F(SettingsStore, JsonSettingsMustBeObjects) {
    EXPECT_FALSE(db.getJsonSetting(QStringLiteral("none")).has_value());
    struct Case {
        const char* stored;
        bool ok;
    };
    // "[]", "null" and "12" are valid JSON but not objects, while "" and "{oops" do not parse.
    // Both kinds raise the same error on reading; setSetting accepts any text.
    for (const Case& c : {Case{"{}", true}, Case{R"({"b":1,"a":[1.0,"x"]})", true}, Case{"[]", false},
                          Case{"null", false}, Case{"12", false}, Case{"", false}, Case{"{oops", false}}) {
        SCOPED_TRACE(c.stored);
        db.setSetting(QStringLiteral("doc"), QString::fromUtf8(c.stored));
        if (c.ok) {
            const std::optional<Json> value = db.getJsonSetting(QStringLiteral("doc"));
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(json::dump(*value), QByteArray(c.stored)) << "key order and number forms kept";
        } else {
            EXPECT_THROW(db.getJsonSetting(QStringLiteral("doc")), SettingFormatError);
        }
    }
}

TEST_F(SettingsStore, RepositoryIsTheSameStore) {
    LocalSettingsRepository repository(db);
    EXPECT_FALSE(repository.get(QStringLiteral("k")).has_value());
    repository.set(QStringLiteral("k"), QStringLiteral("1"));
    EXPECT_EQ(db.getSetting(QStringLiteral("k")), QStringLiteral("1"));
    // Writing behind the repository's back shows that it reads the database each time and does not
    // return the "1" it wrote earlier.
    db.setSetting(QStringLiteral("k"), QStringLiteral("2"));
    EXPECT_EQ(repository.get(QStringLiteral("k")), QStringLiteral("2"));
}

}  // namespace
}  // namespace vyk::db
