// The Windows layer's raw printing, run under wine: wine's spooler hands the
// job to CUPS, here a private scheduler whose capture backend keeps the bytes.
#if defined(VYK_WIN32_TEST_EXE)
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QProcess>

#include "support/child_test_environment.h"
#include "support/private_cups_server.h"

namespace {

TEST(WineSpooler, ARawJobFromTheWindowsLayerLandsExactInTheQueue) {
    vyk::test::PrivateCupsServer server({{.name = QStringLiteral("counter"), .isDefault = true}});
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();

    QProcess wine;
    QProcessEnvironment environment = vyk::test::childTestEnvironment();
    // A prefix of its own: wine programs of other tests, started without
    // CUPS_SERVER, must not share its wine server.
    environment.insert(QStringLiteral("WINEPREFIX"), QStringLiteral(VYK_WINE_PREFIX "-spooler"));
    environment.insert(QStringLiteral("VYK_WINE64"), QStringLiteral(VYK_WINE64));
    environment.insert(QStringLiteral("CUPS_SERVER"), server.socketPath());
    environment.insert(QStringLiteral("VYK_TEST_PRINTER"), QStringLiteral("counter"));
    wine.setProcessEnvironment(environment);
    wine.setProcessChannelMode(QProcess::MergedChannels);
    wine.start(QStringLiteral(VYK_WINE_RUN),
               {QStringLiteral(VYK_WIN32_TEST_EXE), QStringLiteral("--gtest_filter=Win32RawPrinterThroughSpooler.*")});
    ASSERT_TRUE(wine.waitForFinished(100000)) << "wine did not finish";
    const QByteArray output = wine.readAll();
    ASSERT_EQ(wine.exitCode(), 0) << output.constData();
    ASSERT_FALSE(output.contains("SKIPPED")) << output.constData();

    QByteArray expected;
    for (int round = 0; round < 4; ++round) {
        for (int value = 0; value < 256; ++value) expected.append(static_cast<char>(value));
    }
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "counter", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(count, 1) << "one job from the spooler";
    const int jobId = jobs[0].id;
    cupsFreeJobs(count, jobs);
    EXPECT_EQ(server.waitForCapturedJob(jobId), expected) << server.errorLog().toStdString();
}

}  // namespace
#endif
