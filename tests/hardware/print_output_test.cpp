#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/pos_settings.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/raw_printer.h"
#include "hardware/runner_channel.h"
#include "in_process_messenger.h"
#include "l10n/app_localizations.h"
#include "method_channel.h"
#include "support/tcp_capture_server.h"
#include "wait_for_task.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

using channels::EncodableMap;
using channels::EncodableValue;
using channels::MethodCall;
using channels::MethodResponder;

using test::en;

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(7);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(generator.bounded(256));
    return bytes;
}

/// The text of the PrintError `send` throws; "" when it does not throw one.
template <typename Send>
QString printErrorOf(Send send) {
    try {
        testing::waitForTask(send());
    } catch (const PrintError& error) {
        return error.text();
    }
    return QString();
}

class PrintOutputTest : public ::testing::Test {
protected:
    using Answer = std::function<void(const MethodCall&, MethodResponder)>;

    void SetUp() override {
        installLog();
        RawPrinter::setMessenger(messenger.abi());
    }
    void TearDown() override {
        RawPrinter::setMessenger(nullptr);
        AppLog::reset();
    }

    /// The spooler side of the runner: "printerState" answers as told, every
    /// "printRaw" is kept.
    void serveSpooler(std::optional<Answer> stateAnswer, Answer printAnswer = nullptr) {
        channel = std::make_unique<channels::MethodChannel>(messenger.abi(), "vyk_pos/raw_printer");
        channel->setMethodCallHandler([this, stateAnswer, printAnswer](const MethodCall& call, MethodResponder reply) {
            calls.push_back(call.method);
            if (call.method == "printerState" && stateAnswer) return (*stateAnswer)(call, reply);
            if (call.method == "printRaw") {
                printed.push_back(call.arguments);
                if (printAnswer) return printAnswer(call, reply);
                return reply.success(EncodableValue());
            }
            reply.notImplemented();
        });
    }

    static Answer replies(EncodableValue value) {
        return [value](const MethodCall&, MethodResponder reply) { reply.success(value); };
    }
    static Answer fails(std::string code, std::string message) {
        return [code, message](const MethodCall&, MethodResponder reply) { reply.error(code, message); };
    }

    void installLog() {
        sink = std::make_shared<testing::CapturingLogSink>();
        AppLog::install(sink, {}, std::chrono::hours(1));
    }

    /// "tag|message" of the records of `level` still queued.
    static QStringList logged(LogLevel level) {
        QStringList result;
        for (const LogRecord& record : AppLog::queuedRecords()) {
            if (record.level == level) result << record.tag + u'|' + record.message;
        }
        return result;
    }

    /// Errors are written at once: the lines of the sink with level E.
    QStringList loggedErrors() const {
        QStringList result;
        for (const QString& line : sink->lines()) {
            if (line.contains(QStringLiteral(" E "))) result << line;
        }
        return result;
    }

    std::shared_ptr<testing::CapturingLogSink> sink;
    channels::InProcessMessenger messenger;
    std::unique_ptr<channels::MethodChannel> channel;
    std::vector<std::string> calls;
    std::vector<EncodableValue> printed;
};

PrinterTarget tcpTarget(quint16 port) {
    return PrinterTarget{.host = QStringLiteral("127.0.0.1"), .port = port};
}

PrinterTarget spoolerTarget(const QString& name) {
    return PrinterTarget{.spooler = true, .windowsPrinterName = name, .host = QStringLiteral("10.0.0.9")};
}

TEST_F(PrintOutputTest, IsConfigured) {
    EXPECT_FALSE(EscPosOutput::isConfigured(spoolerTarget(QString())));
    EXPECT_TRUE(EscPosOutput::isConfigured(spoolerTarget(QStringLiteral("XP-80"))));
    EXPECT_TRUE(EscPosOutput::isConfigured(PrinterTarget{.host = QStringLiteral(" ")}));
    EXPECT_FALSE(EscPosOutput::isConfigured(PrinterTarget{.windowsPrinterName = QStringLiteral("XP-80")}));
}

TEST_F(PrintOutputTest, ATcpJobArrivesWholeAndClosesWithFin) {
    test::TcpCaptureServer printer;
    const QByteArray job = randomBytes(3 * 1024 * 1024 + 17);
    testing::waitForTask(EscPosOutput::sendTo(job, tcpTarget(printer.port()), &en()));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().at(0).size(), job.size());
    EXPECT_TRUE(printer.jobs().at(0) == job);
    EXPECT_TRUE(printer.closedCleanly().at(0));

    // One connection per job.
    testing::waitForTask(EscPosOutput::sendTo(QByteArray("\x1b@"), tcpTarget(printer.port()), &en()));
    ASSERT_TRUE(printer.waitForJobs(2));
    EXPECT_EQ(printer.jobs().at(1), QByteArray("\x1b@"));
}

TEST_F(PrintOutputTest, TheDeviceSettingsNameTheReceiptPrinter) {
    test::TcpCaptureServer printer;
    PosSettings settings;
    settings.printerHost = QStringLiteral("127.0.0.1");
    settings.printerPort = printer.port();
    testing::waitForTask(EscPosOutput::send(settings, QByteArray("\x1b@receipt"), &en()));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().at(0), QByteArray("\x1b@receipt"));

    settings.paperSize = PaperSize::a5;
    EXPECT_EQ(printErrorOf([&] { return EscPosOutput::send(settings, QByteArray("x"), &en()); }),
              en().errorSheetPaperEscPos(QStringLiteral("A5")));
    settings.paperSize = PaperSize::k58;
    settings.printerTransport = PrinterTransport::windows;
    settings.windowsPrinterName = QStringLiteral("XP-58");
    serveSpooler(replies(EncodableValue()));
    testing::waitForTask(EscPosOutput::send(settings, QByteArray("y"), &en()));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(*printed[0].find("printer")->asString(), "XP-58");
}

TEST_F(PrintOutputTest, ARefusedConnectionFailsWithTheSocketsReason) {
    const quint16 port = test::TcpCaptureServer::closedPort();
    const QString text = printErrorOf([&] { return EscPosOutput::sendTo(QByteArray("x"), tcpTarget(port), &en()); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("127.0.0.1:%1: ").arg(port))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << text.toStdString();
}

TEST_F(PrintOutputTest, AStalledPrinterFailsInsteadOfHanging) {
    test::TcpCaptureServer jammed(test::TcpCaptureServer::Mode::stall);
    const TcpPrintTimeouts quick{.connect = std::chrono::seconds(2), .stall = std::chrono::milliseconds(300)};
    const QString text = printErrorOf([&] {
        return EscPosOutput::sendTo(QByteArray(64 * 1024 * 1024, '\0'), tcpTarget(jammed.port()), &en(), std::nullopt,
                                    std::nullopt, quick);
    });
    EXPECT_EQ(text, QStringLiteral("Printer 127.0.0.1:%1 stopped taking data for 1 s.").arg(jammed.port()));
}

TEST_F(PrintOutputTest, APrinterThatHangsUpOnEveryConnectionNeverCountsAsPrinted) {
    // A busy printer: takes each connection and closes it at once, before
    // the ticket reaches it; the system answers the ticket with a reset.
    const int jobs = 10;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, jobs), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const quint16 port = ntohs(address.sin_port);
    std::thread printer([listener] {
        for (int i = 0; i < jobs; ++i) {
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0) return;
            ::close(connection);
        }
    });
    int printed = 0;
    for (int i = 0; i < jobs; ++i) {
        const QString text = printErrorOf([&] {
            return EscPosOutput::sendTo(QByteArray("\x1b@kitchen ticket"), tcpTarget(port), &en());
        });
        if (text.isEmpty()) ++printed;
    }
    printer.join();
    ::close(listener);
    EXPECT_EQ(printed, 0) << "tickets a printer hung up on were counted as printed";
}

TEST_F(PrintOutputTest, APrinterThatNeverAnswersFailsOnTime) {
    test::SaturatedListener silent;
    ASSERT_NE(silent.port(), 0);
    const TcpPrintTimeouts quick{.connect = std::chrono::milliseconds(300), .stall = std::chrono::seconds(2)};
    const QString text = printErrorOf([&] {
        return EscPosOutput::sendTo(QByteArray("x"), tcpTarget(silent.port()), &en(), std::nullopt, std::nullopt,
                                    quick);
    });
    EXPECT_EQ(text, QStringLiteral("Printer 127.0.0.1:%1 did not accept a connection within 1 s.").arg(silent.port()));
}

TEST_F(PrintOutputTest, BadTargetsFailBeforeAnyConnection) {
    test::TcpCaptureServer printer;
    PrinterTarget sheet = tcpTarget(printer.port());
    sheet.sheetPaper = QStringLiteral("A4");
    struct Case {
        const char* name;
        PrinterTarget target;
        std::optional<QString> noPrinter;
        std::optional<QString> noHost;
        QString expected;
    };
    const Case cases[] = {
        {"sheet paper over tcp", sheet, {}, {}, en().errorSheetPaperEscPos(QStringLiteral("A4"))},
        {"sheet paper through the spooler",
         PrinterTarget{.spooler = true, .windowsPrinterName = QStringLiteral("P"), .sheetPaper = QStringLiteral("A5")},
         {},
         {},
         en().errorSheetPaperEscPos(QStringLiteral("A5"))},
        {"no host", PrinterTarget{}, {}, {}, QStringLiteral("Bad state: No printer IP configured in Settings.")},
        {"kitchen printer without host",
         PrinterTarget{},
         {},
         QStringLiteral("Kitchen printer Bar has no IP."),
         QStringLiteral("Bad state: Kitchen printer Bar has no IP.")},
        {"no spooler printer",
         spoolerTarget(QString()),
         {},
         {},
         QStringLiteral("Bad state: No Windows printer selected in Settings.")},
        {"bad port",
         PrinterTarget{.host = QStringLiteral("127.0.0.1"), .port = 70000},
         {},
         {},
         QStringLiteral("Invalid printer port: 70000")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            printErrorOf([&] { return EscPosOutput::sendTo(QByteArray("x"), c.target, &en(), c.noPrinter, c.noHost); }),
            c.expected)
            << c.name;
    }
    EXPECT_FALSE(printer.waitForJobs(1, 200));
    EXPECT_TRUE(calls.empty());
}

TEST_F(PrintOutputTest, SpoolerJobsGoThroughTheRunner) {
    struct Case {
        const char* name;
        std::optional<Answer> state;  // none: the runner does not know "printerState"
        bool sent;
        QStringList warnings;
    };
    const Case cases[] = {
        {"online",
         replies(EncodableMap{{EncodableValue("found"), EncodableValue(true)},
                              {EncodableValue("offline"), EncodableValue(false)}}),
         true,
         {}},
        {"not found counts as online",
         replies(EncodableMap{{EncodableValue("found"), EncodableValue(false)}}),
         true,
         {}},
        {"state error",
         fails("bad_args", "Thiếu tên máy in."),
         true,
         {QStringLiteral("print|printer state lookup failed")}},
        {"no state method", std::nullopt, true, {QStringLiteral("print|printer state not in this build")}},
        {"offline",
         replies(EncodableMap{{EncodableValue("found"), EncodableValue(true)},
                              {EncodableValue("offline"), EncodableValue(true)},
                              {EncodableValue("status"), EncodableValue(0x80)}}),
         false,
         {QStringLiteral("print|printer XP-80 offline: {found: true, offline: true, status: 128}")}},
    };
    for (const Case& c : cases) {
        installLog();
        printed.clear();
        serveSpooler(c.state);
        const QString text = printErrorOf(
            [&] { return EscPosOutput::sendTo(QByteArray("\x1b@ok"), spoolerTarget(QStringLiteral("XP-80")), &en()); });
        EXPECT_EQ(logged(LogLevel::Warn), c.warnings) << c.name;
        if (!c.sent) {
            EXPECT_EQ(text, QStringLiteral("Printer \"XP-80\" is not responding. Check that it is on and has paper, "
                                           "then print again."))
                << c.name;
            EXPECT_TRUE(printed.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(text, QString()) << c.name;
        ASSERT_EQ(printed.size(), 1u) << c.name;
        EXPECT_EQ(printed[0], EncodableValue(EncodableMap{
                                  {EncodableValue("printer"), EncodableValue("XP-80")},
                                  {EncodableValue("data"), EncodableValue(channels::ByteList{27, 64, 'o', 'k'})},
                              }))
            << c.name;
    }
}

TEST_F(PrintOutputTest, ARunnerErrorKeepsItsCodeAndIsLogged) {
    serveSpooler(replies(EncodableValue()), fails("print_failed", "WritePrinter thất bại."));
    try {
        testing::waitForTask(EscPosOutput::sendTo(QByteArray("x"), spoolerTarget(QStringLiteral("XP-80")), &en()));
        ADD_FAILURE() << "no error";
    } catch (const PlatformChannelError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("print_failed"));
        EXPECT_EQ(printFailureText(error), QStringLiteral("print_failed: WritePrinter thất bại."));
    }
    ASSERT_TRUE(testing::processEventsUntil([&] { return !loggedErrors().isEmpty(); }));
    EXPECT_TRUE(loggedErrors().at(0).contains(QStringLiteral("raw print to XP-80 failed")))
        << loggedErrors().at(0).toStdString();

    // No runner at all: the job fails, it is not reported as printed.
    channel.reset();
    EXPECT_THROW(
        testing::waitForTask(EscPosOutput::sendTo(QByteArray("x"), spoolerTarget(QStringLiteral("XP-80")), &en())),
        MissingChannelError);
}

TEST_F(PrintOutputTest, PrinterListsFromTheRunner) {
    channel = std::make_unique<channels::MethodChannel>(messenger.abi(), "vyk_pos/raw_printer");
    channel->setMethodCallHandler([](const MethodCall& call, MethodResponder reply) {
        if (call.method == "defaultPrinter") return reply.success(EncodableValue("XP-80"));
        if (call.method == "listPrinters") {
            return reply.success(channels::EncodableList{EncodableValue("XP-80"), EncodableValue("Kitchen")});
        }
        reply.notImplemented();
    });
    EXPECT_EQ(testing::waitForTask(RawPrinter::defaultPrinter()), QStringLiteral("XP-80"));
    EXPECT_EQ(testing::waitForTask(RawPrinter::listPrinters()),
              (QStringList{QStringLiteral("XP-80"), QStringLiteral("Kitchen")}));

    channel->setMethodCallHandler([](const MethodCall&, MethodResponder reply) { reply.error("x", "y"); });
    EXPECT_EQ(testing::waitForTask(RawPrinter::defaultPrinter()), QString());
    EXPECT_EQ(testing::waitForTask(RawPrinter::listPrinters()), QStringList());
    ASSERT_TRUE(testing::processEventsUntil([&] { return loggedErrors().size() == 2; }));
    EXPECT_TRUE(loggedErrors().at(0).contains(QStringLiteral("default printer lookup failed")));
    EXPECT_TRUE(loggedErrors().at(1).contains(QStringLiteral("list printers failed")));
}

}  // namespace
}  // namespace vyk
