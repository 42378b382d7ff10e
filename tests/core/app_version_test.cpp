/*
 * Feeds AppVersion made-up package information through a reader function and checks the texts and
 * numbers derived from it, then the client header built from the version and build id. The loaded
 * version and the log are both process-wide, so the fixture clears them after a test.
 */
#include "core/app_version.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/app_log.h"
#include "core/client_platform.h"
#include "log_test_support.h"

namespace vyk {
namespace {

class AppVersionTest : public ::testing::Test {
protected:
    // The hour-long delay keeps records in the queue, where queuedRecords can read them.
    void SetUp() override { AppLog::install(sink, {}, std::chrono::hours(1)); }
    void TearDown() override {
        AppVersion::clear();
        AppLog::reset();
    }

    // Captures by value, so the reader stays valid after the arguments are gone.
    static AppVersion::Reader reads(QString version, QString build) {
        return [=] { return PackageInfo{version, build}; };
    }

    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
};

TEST_F(AppVersionTest, TextsOfALoadedVersion) {
    AppVersion::load(reads(QStringLiteral(" 1.4.2 "), QStringLiteral(" 57 ")));
    EXPECT_EQ(AppVersion::version(), QStringLiteral("1.4.2"));
    EXPECT_EQ(AppVersion::buildNumber(), QStringLiteral("57"));
    EXPECT_EQ(AppVersion::buildNumberAsInt(), 57);
    EXPECT_EQ(AppVersion::display(), QStringLiteral("1.4.2 (57)"));

    // Without a build number the parentheses go too.
    AppVersion::load(reads(QStringLiteral("1.4.2"), QString()));
    EXPECT_EQ(AppVersion::display(), QStringLiteral("1.4.2"));
}

// A bad build number reads as nullopt, not 0, and 12a is refused whole instead of being cut to 12.
TEST_F(AppVersionTest, BuildNumbersThatAreNotWholePositiveNumbers) {
    for (const char* build : {"0", "-3", "12a", ""}) {
        AppVersion::load(reads(QStringLiteral("1.0.0"), QString::fromLatin1(build)));
        EXPECT_EQ(AppVersion::buildNumberAsInt(), std::nullopt) << build;
    }
}

// An exception from the reader must not escape load: the version falls back to 0.0.0 and one
// record holds the exception's type and text.
TEST_F(AppVersionTest, UnreadablePackageInformationFallsBack) {
    AppVersion::load([]() -> PackageInfo { throw std::runtime_error("no version resource"); });
    EXPECT_EQ(AppVersion::version(), QStringLiteral("0.0.0"));
    EXPECT_EQ(AppVersion::buildNumber(), QString());
    EXPECT_EQ(AppVersion::buildNumberAsInt(), std::nullopt);
    EXPECT_EQ(AppVersion::display(), QStringLiteral("0.0.0"));
    const QList<LogRecord> queued = AppLog::queuedRecords();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].tag, QStringLiteral("boot"));
    EXPECT_EQ(queued[0].message, QStringLiteral("package version unreadable"));
    EXPECT_EQ(queued[0].error, QStringLiteral("std::runtime_error: no version resource"));
    EXPECT_TRUE(queued[0].stack.isEmpty());

    // A blank version counts as unreadable, even with a build number present.
    AppVersion::load(reads(QStringLiteral("  "), QStringLiteral("3")));
    EXPECT_EQ(AppVersion::version(), QStringLiteral("0.0.0"));
}

TEST_F(AppVersionTest, NotLoadedReadsAsZero) {
    EXPECT_EQ(AppVersion::display(), QStringLiteral("0.0.0"));
}

TEST_F(AppVersionTest, TheBuildsOwnInformation) {
    AppVersion::load();
    EXPECT_EQ(AppVersion::version(), AppVersion::builtPackageInfo().version.trimmed());
    // Fails if the build carries no real version, since 0.0.0 is the fallback.
    EXPECT_NE(AppVersion::version(), QStringLiteral("0.0.0"));
}

TEST(ClientPlatform, IdentificationWithAndWithoutBuildId) {
    EXPECT_EQ(ClientPlatform::clientHeaderFor(QStringLiteral("1.4.2"), QStringLiteral("a1b2c3d")),
              QStringLiteral("vyk-pos/1.4.2 (windows; a1b2c3d)"));
    EXPECT_EQ(ClientPlatform::clientHeaderFor(QStringLiteral("1.4.2"), QString()),
              QStringLiteral("vyk-pos/1.4.2 (windows)"));
    EXPECT_EQ(ClientPlatform::kHeaderName, QByteArray("X-VYK-Client"));
}

// Uses no fixture, so it must clear the version itself or 2.0.1 would stay loaded for later tests.
// The expected texts go through the helpers because the build id is not fixed here.
TEST(ClientPlatform, HeaderOfThisBuild) {
    AppVersion::load([] { return PackageInfo{QStringLiteral("2.0.1"), QStringLiteral("9")}; });
    EXPECT_EQ(ClientPlatform::clientHeader(),
              ClientPlatform::clientHeaderFor(QStringLiteral("2.0.1"), AppVersion::buildId()));
    EXPECT_EQ(AppVersion::displayWithSha(), AppVersion::withSha(QStringLiteral("2.0.1 (9)")));
    AppVersion::clear();
}

}  // namespace
}  // namespace vyk
