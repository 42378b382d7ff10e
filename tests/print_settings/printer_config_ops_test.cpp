/*
 * Follows the printer panel's operations from the typed text to the bytes on the wire: splitting
 * and judging address and port, wording the messages, building the test page, sending it and
 * listing printers. The first tests are plain function calls. The PrinterPanelPrinting fixture
 * adds a captured log and an in-process messenger for RawPrinter, and some of its tests put a
 * recording TCP server on a loopback address. testPrint reports success and failure alike as one
 * text in the given language, so the tests read the outcome from that string.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QHostAddress>

#include "application/print_settings/printer_config_ops.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "hardware/printer/raw_printer.h"
#include "hardware/wait_for_task.h"
#include "in_process_messenger.h"
#include "l10n/app_localizations.h"
#include "method_channel.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

using test::en;
using test::fr;
using test::vi;

// The split takes what follows the colon, keeps only its digits and moves them to the port, so
// host:80a8 gives 808. With no digits the suffix still leaves the host, but the port field keeps
// its text. The port is not judged here: abc in the port field passes through unchanged.
TEST(PrinterPanelSplit, PortTypedAfterTheAddressMovesIntoThePortField) {
    struct Case {
        QString host, port, wantHost, wantPort;
    };
    const Case cases[] = {
        {"host:8080", "9100", "host", "8080"},
        {"192.168.1.5:9101", "9100", "192.168.1.5", "9101"},
        {"host:abc", "9100", "host", "9100"},  // no digits: the port stays
        {":9100", "1234", ":9100", "1234"},    // a colon first changes nothing
        {"  printer  ", "9100", "printer", "9100"},
        {"host:80a8", "9100", "host", "808"},
        {"host", "abc", "host", "abc"},
    };
    for (const Case& c : cases) {
        const HostPortTexts out = splitPortFromHost({c.host, c.port});
        EXPECT_EQ(out.host, c.wantHost) << c.host.toStdString();
        EXPECT_EQ(out.port, c.wantPort) << c.host.toStdString();
    }
}

// Reading a port never fails: blanks around it are trimmed, and whatever is not a number from 1 to
// 65535 becomes 9100. Both ends are tried, with 0 falling back and 65535 kept.
TEST(PrinterPanelPort, OnlyAPortInRangeIsKept) {
    const std::pair<QString, int> cases[] = {{"9101", 9101}, {"abc", 9100}, {"", 9100},       {"70000", 9100},
                                             {"0", 9100},    {"-5", 9100},  {"65535", 65535}, {" 80 ", 80}};
    for (const auto& [text, port] : cases) EXPECT_EQ(printerPortOf(text), port) << text.toStdString();
}

// hostError gives no value for an acceptable host and a complete message otherwise. An empty or
// blank host passes, because a missing address is reported separately through
// notConfiguredMessage.
TEST(PrinterPanelHost, OnlyLettersDigitsDotsAndHyphensPass) {
    const QString label = printerIpAddressLabel(en());
    EXPECT_FALSE(hostError(en(), QString(), label));
    EXPECT_FALSE(hostError(en(), QStringLiteral("   "), label));
    EXPECT_FALSE(hostError(en(), QStringLiteral("  192.168.1.10  "), label)) << "outer blanks are trimmed";
    EXPECT_FALSE(hostError(en(), QStringLiteral("printer-2.local"), label));
    // Trimming touches only the ends, so the blank inside the address remains and is refused.
    EXPECT_EQ(hostError(en(), QStringLiteral("192.168 .1.10"), label),
              QStringLiteral("Printer IP address \"192.168 .1.10\" contains invalid characters (only letters, digits, "
                             "dots and hyphens are allowed)"));
    // The message quotes the trimmed address, without the blanks that were typed around it.
    EXPECT_EQ(hostError(en(), QStringLiteral(" 10.0.0.1/24 "), label),
              QStringLiteral("Printer IP address \"10.0.0.1/24\" contains invalid characters (only letters, digits, "
                             "dots and hyphens are allowed)"));
    EXPECT_EQ(hostError(vi(), QStringLiteral("10.0.0.1/24"), printerIpAddressLabel(vi())),
              QStringLiteral("Địa chỉ IP máy in \"10.0.0.1/24\" chứa ký tự không hợp lệ (chỉ cho phép chữ, số, dấu "
                             "chấm và gạch nối)"));
    EXPECT_EQ(hostError(fr(), QStringLiteral("10.0.0.1/24"), printerIpAddressLabel(fr())),
              QStringLiteral("Adresse IP de l’imprimante \"10.0.0.1/24\" contient des caractères non valides (lettres, "
                             "chiffres, points et traits d’union uniquement)"));
    // An underscore is refused although it is neither blank nor punctuation of an address: the
    // permitted set is closed.
    EXPECT_TRUE(hostError(en(), QStringLiteral("my_printer"), label));
}

// The wording tells the user what to do next, and that depends on the transport: pick a printer
// from the list, or enter an address. The full texts are compared here once; the printing tests
// below compare with the function's result instead.
TEST(PrinterPanelMessages, NotConfiguredTextsPerTransport) {
    EXPECT_EQ(notConfiguredMessage(PrinterTransport::windows, &en()),
              "No Windows printer selected. Pick one from the list and try again.");
    EXPECT_EQ(notConfiguredMessage(PrinterTransport::tcp, &en()),
              "No printer IP address entered. Enter an IP (e.g. 192.168.1.100) and try again.");
    EXPECT_EQ(notConfiguredMessage(PrinterTransport::tcp, &vi()),
              "Chưa nhập địa chỉ IP máy in. Nhập IP (vd: 192.168.1.100) rồi thử lại.");
    EXPECT_EQ(notConfiguredMessage(PrinterTransport::windows, &fr()),
              "Aucune imprimante Windows sélectionnée. Choisissez-en une dans la liste et réessayez.");
}

// The time is passed in, which makes the page reproducible byte for byte. Both sides are compared
// as spaced hex, so a mismatch shows up as readable text even for control bytes.
TEST(PrinterPanelTestPage, BytesAreExactlyTheTestDocument) {
    const QDateTime when(QDate(2026, 3, 4), QTime(9, 5, 7));
    const QByteArray bytes = testPageBytes(en(), when);
    QByteArray expected;
    expected += QByteArray("\x1b\x40\x1b\x74\x5e", 5);  // init, code table 94
    expected += QByteArray("\x1b\x61\x01", 3);
    expected += QByteArray("\x1d\x21\x01", 3);
    expected += "VYK POS\n";
    // The explicit length is needed: the sequence ends in a zero byte, at which a plain C string
    // would stop. It ends the tall print that began before the first line.
    expected += QByteArray("\x1d\x21\x00", 3);
    expected += "Test page - printer OK\n";  // the printer's table has no long dash
    // English puts the month first, so 4 March reads 3/4; day and month are not padded, while the
    // time is.
    expected += "3/4/2026 09:05:07\n";
    // Five line feeds move the paper on before the two bytes of the cut, seven bytes in all.
    expected += QByteArray("\n\n\n\n\n\x1b\x69", 7);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));

    // Vietnamese folds the line to plain letters; its date is day first.
    const test::DecodedEscPos decoded = test::decodeEscPos(testPageBytes(vi(), when));
    ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    // Only the first three lines are compared, because the feeds before the cut count as lines
    // too.
    EXPECT_EQ(decoded.textLines().mid(0, 3),
              QStringList({QStringLiteral("VYK POS"), QStringLiteral("Trang in thu - may in OK"),
                           QStringLiteral("4/3/2026 09:05:07")}));
    EXPECT_EQ(decoded.cuts, 1);
}

// Gives RawPrinter and the log a fresh stand for each test. No channel handler is registered by
// default, so a test that needs answers from the platform side has to create one.
class PrinterPanelPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        sink = std::make_shared<testing::CapturingLogSink>();
        AppLog::install(sink, {}, std::chrono::hours(1));
        RawPrinter::setMessenger(messenger.abi());
    }
    // The messenger dies with the fixture, so RawPrinter has to let go of it here; otherwise the
    // next user would reach a destroyed object.
    void TearDown() override {
        RawPrinter::setMessenger(nullptr);
        AppLog::reset();
    }

    // Runs the test print to its end and returns the text for the user. The request is taken by
    // value, so a test can change its own copy and print again.
    QString print(TestPrintRequest request, const AppLocalizations& l = en()) {
        return testing::waitForTask(testPrint(std::move(request), l));
    }

    std::shared_ptr<testing::CapturingLogSink> sink;
    channels::InProcessMessenger messenger;
    // Filled by the printer list test alone. It stands after the messenger it was built on, and so
    // is destroyed before it.
    std::unique_ptr<channels::MethodChannel> channel;
};

// The port typed after the address, 8080, wins over the 9100 in the port field. The server listens
// only on 8080, so the arrival of the job is the proof.
TEST_F(PrinterPanelPrinting, TestPageReachesTheTypedAddressAndPort) {
    test::TcpCaptureServer printer(QHostAddress(QStringLiteral("127.0.0.5")), 8080);
    ASSERT_TRUE(printer.isListening());
    TestPrintRequest request;
    request.fields = {QStringLiteral("127.0.0.5:8080"), QStringLiteral("9100")};
    EXPECT_EQ(print(request), "Test page sent");
    ASSERT_TRUE(printer.waitForJobs(1));
    const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().first());
    EXPECT_TRUE(decoded.error.isEmpty());
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(decoded.lines.size(), 8) << "three lines, then the cut's five feeds";
    EXPECT_EQ(decoded.lines[0].text, "VYK POS");
    EXPECT_TRUE(decoded.lines[0].tall);
    EXPECT_EQ(decoded.lines[0].align, 1);
    EXPECT_FALSE(decoded.lines[1].tall);
    EXPECT_EQ(decoded.cuts, 1);
}

// The server waits on the default port. Both unusable ports lead there, so two jobs arrive and
// neither print reports a problem.
TEST_F(PrinterPanelPrinting, AnOutOfRangePortPrintsToTheDefaultPort) {
    test::TcpCaptureServer printer(QHostAddress(QStringLiteral("127.0.0.6")), 9100);
    ASSERT_TRUE(printer.isListening());
    for (const QString& port : {QStringLiteral("abc"), QStringLiteral("70000")}) {
        TestPrintRequest request;
        request.fields = {QStringLiteral("127.0.0.6"), port};
        EXPECT_EQ(print(request), "Test page sent") << port.toStdString();
    }
    EXPECT_TRUE(printer.waitForJobs(2));
}

// Nothing listens on the chosen port, so the connection is refused. The text must carry a reason
// after its prefix, which is why its length is compared with that of the prefix alone.
TEST_F(PrinterPanelPrinting, ARefusedConnectionIsAPrintErrorAndALogLine) {
    TestPrintRequest request;
    request.fields = {QStringLiteral("127.0.0.1"), QString::number(test::TcpCaptureServer::closedPort())};
    const QString message = print(request);
    EXPECT_TRUE(message.startsWith("Print error: ")) << message.toStdString();
    EXPECT_GT(message.size(), QStringLiteral("Print error: ").size());
    // The log line may arrive after the print has returned, so events are processed until it is
    // there.
    EXPECT_TRUE(
        testing::processEventsUntil([&] { return sink->lines().join('\n').contains("test page print failed"); }));
    EXPECT_TRUE(print(request, vi()).startsWith(QStringLiteral("Lỗi in: ")));
}

TEST_F(PrinterPanelPrinting, NothingIsSentWithoutAPrinterOrWithABadHost) {
    // An untouched request means TCP with an empty host, hence the TCP text first.
    TestPrintRequest request;
    EXPECT_EQ(print(request), notConfiguredMessage(PrinterTransport::tcp, &en()));
    request.transport = PrinterTransport::windows;
    EXPECT_EQ(print(request), notConfiguredMessage(PrinterTransport::windows, &en()));
    request.transport = PrinterTransport::tcp;
    // The fixture has no server here: a bad host is turned away by its spelling, with the text
    // that hostError gives.
    request.fields.host = QStringLiteral("bad host");
    EXPECT_TRUE(print(request).startsWith("Printer IP address \"bad host\""));
}

// With no stored name the platform's default is selected, and it goes to the front if the list
// lacks it. A stored name that is listed leaves the list as it is, without adding Office PDF. A
// stored name that is no longer listed goes to the front, so it remains visible as a choice.
TEST_F(PrinterPanelPrinting, PrinterListPutsAMissingDefaultFirst) {
    channel = std::make_unique<channels::MethodChannel>(messenger.abi(), "vyk_pos/raw_printer");
    channel->setMethodCallHandler([](const channels::MethodCall& call, channels::MethodResponder reply) {
        if (call.method == "listPrinters") {
            return reply.success(
                channels::EncodableList{channels::EncodableValue("XP-80"), channels::EncodableValue("Kitchen")});
        }
        if (call.method == "defaultPrinter") return reply.success(channels::EncodableValue("Office PDF"));
        // Answers a call the test did not foresee, so the caller is not left waiting for a reply.
        reply.notImplemented();
    });
    const PrinterList byDefault = testing::waitForTask(loadPrinters(QString()));
    EXPECT_EQ(byDefault.printers, QStringList({"Office PDF", "XP-80", "Kitchen"}));
    EXPECT_EQ(byDefault.selected, "Office PDF");
    const PrinterList current = testing::waitForTask(loadPrinters(QStringLiteral("Kitchen")));
    EXPECT_EQ(current.printers, QStringList({"XP-80", "Kitchen"}));
    EXPECT_EQ(current.selected, "Kitchen");
    const PrinterList gone = testing::waitForTask(loadPrinters(QStringLiteral("Old bar printer")));
    EXPECT_EQ(gone.printers, QStringList({"Old bar printer", "XP-80", "Kitchen"}));
}

}  // namespace
}  // namespace vyk
