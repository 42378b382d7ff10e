#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "hardware/printer/logo_fetcher.h"
#include "hardware/printer/thermal_logo.h"
#include "support/escpos_decoder.h"
#include "support/fake_web_service.h"
#include "wait_for_task.h"
#include "support/event_waits.h"

namespace vyk {
namespace {

using test::FakeReply;

QByteArray solidPng(QColor colour, int width = 40) {
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(colour);
    return test::pngBytes(image);
}

class LogoFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        ThermalLogo::clearCache();
    }
    void TearDown() override {
        ThermalLogo::clearCache();
        AppLog::reset();
    }

    static QStringList warnings() {
        QStringList result;
        for (const LogRecord& record : AppLog::queuedRecords()) {
            if (record.level == LogLevel::Warn) {
                result << (record.error.isEmpty() ? record.message : record.message + u'|' + record.error);
            }
        }
        return result;
    }

    std::optional<QByteArray> fetch(const QString& url, LogoFetchLimits limits = {}) {
        return testing::waitForTask(LogoFetcher::fetch(url, limits));
    }

    /// Gives a background refresh whose request has arrived time to land.
    static void settle() {
        QDeadlineTimer deadline(300);
        while (!deadline.hasExpired()) vyk::test::processEventsWaiting(20);
    }

    test::FakeWebService web;
};

TEST_F(LogoFetchTest, DataUrisAreDecodedWithoutNetwork) {
    const QByteArray logo = solidPng(Qt::black);
    EXPECT_EQ(fetch(QStringLiteral(" data:image/png;base64,") + QString::fromLatin1(logo.toBase64()) + u' '), logo);
    EXPECT_EQ(fetch(QStringLiteral("data:image/png;base64,@@not base64@@")), std::nullopt);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("logo data uri decode failed")});
    EXPECT_TRUE(web.requests().isEmpty());
}

TEST_F(LogoFetchTest, OnlyWebAddressesWithoutCredentialsAreFetched) {
    web.route("GET", QStringLiteral("/logo.png"), FakeReply::text(solidPng(Qt::black), 200, "image/png"));
    const QString withCredentials = QStringLiteral("http://shop:secret@127.0.0.1:%1/logo.png").arg(web.port());
    for (const QString& url : {QStringLiteral("blob:http://x/1"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("ftp://127.0.0.1/logo.png"), QStringLiteral("data:no-comma"),
                               withCredentials, QStringLiteral("   ")}) {
        EXPECT_EQ(fetch(url), std::nullopt) << url.toStdString();
    }
    EXPECT_TRUE(web.requests().isEmpty());
    EXPECT_FALSE(warnings().join(u'\n').contains(QStringLiteral("secret")));
}

TEST_F(LogoFetchTest, StatusAndSizeDecide) {
    const QByteArray logo = solidPng(Qt::black);
    web.route("GET", QStringLiteral("/ok.png"), FakeReply::text(logo, 200, "image/png"));
    web.route("GET", QStringLiteral("/missing.png"), FakeReply::text("no", 404));
    web.route("GET", QStringLiteral("/empty.png"), FakeReply::text(QByteArray(), 200));
    web.route("GET", QStringLiteral("/huge.png"), FakeReply::text(QByteArray(3 * 1024 * 1024, 'x'), 200));
    EXPECT_EQ(fetch(web.url(QStringLiteral("/ok.png"))), logo);
    EXPECT_EQ(fetch(web.url(QStringLiteral("/missing.png"))), std::nullopt);
    EXPECT_EQ(fetch(web.url(QStringLiteral("/empty.png"))), std::nullopt);
    EXPECT_EQ(fetch(web.url(QStringLiteral("/huge.png"))), std::nullopt);
    EXPECT_EQ(warnings().join(u'\n'), QStringLiteral("logo download failed|logo larger than the cap"));
}

TEST_F(LogoFetchTest, RedirectsStayOnTheWeb) {
    const QByteArray logo = solidPng(Qt::black);
    web.route("GET", QStringLiteral("/final.png"), FakeReply::text(logo, 200, "image/png"));
    web.route(
        "GET", QStringLiteral("/moved.png"),
        FakeReply::text(QByteArray(), 302).withHeader("Location", web.url(QStringLiteral("/final.png")).toUtf8()));
    web.route("GET", QStringLiteral("/to-file.png"),
              FakeReply::text(QByteArray(), 302).withHeader("Location", "file:///etc/passwd"));
    web.route("GET", QStringLiteral("/to-ftp.png"),
              FakeReply::text(QByteArray(), 301).withHeader("Location", "ftp://127.0.0.1/logo.png"));
    EXPECT_EQ(fetch(web.url(QStringLiteral("/moved.png"))), logo);
    EXPECT_EQ(fetch(web.url(QStringLiteral("/to-file.png"))), std::nullopt);
    EXPECT_EQ(fetch(web.url(QStringLiteral("/to-ftp.png"))), std::nullopt);
    EXPECT_EQ(warnings().join(u'\n'), QStringLiteral("logo download failed|redirect to file: refused\n"
                                                     "logo download failed|redirect to ftp: refused"));
    EXPECT_EQ(web.count("GET", QStringLiteral("/final.png")), 1);
}

TEST_F(LogoFetchTest, ASlowBodyIsGivenUpOnTime) {
    web.route("GET", QStringLiteral("/slow.png"), FakeReply::stallBody(solidPng(Qt::black)));
    const LogoFetchLimits quick{.timeout = std::chrono::milliseconds(300)};
    EXPECT_EQ(fetch(web.url(QStringLiteral("/slow.png")), quick), std::nullopt);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("logo download failed|time-out")});
}

TEST_F(LogoFetchTest, NoCookiesTravel) {
    web.route("GET", QStringLiteral("/logo.png"),
              FakeReply::text(solidPng(Qt::black), 200, "image/png").withHeader("Set-Cookie", "session=abc; Path=/"));
    fetch(web.url(QStringLiteral("/logo.png")));
    fetch(web.url(QStringLiteral("/logo.png")));
    ASSERT_EQ(web.requests().size(), 2);
    EXPECT_FALSE(web.requests().at(1).hasHeader("Cookie"));
    EXPECT_FALSE(web.requests().at(1).hasHeader("Authorization"));
}

TEST_F(LogoFetchTest, TheCachedLogoPrintsAtOnceAndIsRefreshedBehind) {
    const QString url = web.url(QStringLiteral("/logo.png"));
    web.route("GET", QStringLiteral("/logo.png"), FakeReply::text(solidPng(Qt::black, 40), 200, "image/png"));
    const auto widthOf = [](const std::optional<QByteArray>& bytes) {
        return bytes ? QImage::fromData(*bytes).width() : -1;
    };
    EXPECT_EQ(widthOf(testing::waitForTask(ThermalLogo::prepare(std::nullopt, url))), 40);

    web.route("GET", QStringLiteral("/logo.png"), FakeReply::text(solidPng(Qt::black, 60), 200, "image/png"));
    EXPECT_EQ(widthOf(testing::waitForTask(ThermalLogo::prepare(std::nullopt, url + u' '))), 40);  // cached
    // Later receipts get the new logo once the refresh behind the print lands.
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return widthOf(testing::waitForTask(ThermalLogo::prepare(std::nullopt, url))) == 60; }));

    // A failed refresh keeps the logo that works.
    web.route("GET", QStringLiteral("/logo.png"), FakeReply::text("gone", 500));
    EXPECT_EQ(widthOf(testing::waitForTask(ThermalLogo::prepare(std::nullopt, url))), 60);
    ASSERT_TRUE(web.waitForRequests(4));
    settle();
    EXPECT_EQ(widthOf(testing::waitForTask(ThermalLogo::prepare(std::nullopt, url))), 60);

    // Given bytes win; no logo for a blank address.
    EXPECT_EQ(widthOf(testing::waitForTask(ThermalLogo::prepare(solidPng(Qt::black, 30), url))), 30);
    EXPECT_EQ(testing::waitForTask(ThermalLogo::prepare(std::nullopt, QStringLiteral("  "))), std::nullopt);
}

}  // namespace
}  // namespace vyk
