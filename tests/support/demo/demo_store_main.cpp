// vyk_demo_store: the demo store on 127.0.0.1 for running the application
// against a believable shop and restaurant.
//   vyk_demo_store [--port N] [--seed file.json] [--printer-port N] [--printer-dir DIR]
//                  [--kitchen-port N]
// It also runs a receipt printer on 127.0.0.1 and the restaurant's two kitchen
// printers at 127.0.0.21 and 127.0.0.22 (the addresses of the seed's printer
// routes), each saving its jobs as PNGs.
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>
#include <memory>
#include <vector>

#include "domain/json.h"
#include "support/demo/demo_capture_printer.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"

// Reads and checks the command line, loads the seed and opens the listening sockets, then builds
// the store on top of the web service and hands control to the Qt event loop. The store gets the
// service and the seed, while the printers stand apart from it and save into folders of their own.
// All of them are locals of main, so they live until the event loop ends. Bad arguments or an
// unreadable seed end the run with 2, and a web service or receipt printer that cannot listen ends
// it with 1.
int main(int argc, char** argv) {
    // Receipts are drawn with fonts, which need a GUI application; the store
    // has no window, so it needs no display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable above has to
    // be set before this line.
    QGuiApplication app(argc, argv);
    // AppDataLocation contains the application name, so the name must be set before the default
    // printer folder is worked out below.
    QCoreApplication::setApplicationName(QStringLiteral("vyk_demo_store"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo store of the current API, on 127.0.0.1 only."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed JSON file (default: built in)."),
                                        QStringLiteral("file"));
    const QCommandLineOption printerPortOption(QStringLiteral("printer-port"),
                                               QStringLiteral("Port of the receipt printer (0: any free one)."),
                                               QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption printerDirOption(
        QStringLiteral("printer-dir"), QStringLiteral("Folder for the printed receipts (default: the data folder)."),
        QStringLiteral("dir"));
    const QCommandLineOption kitchenPortOption(
        QStringLiteral("kitchen-port"), QStringLiteral("Port of the kitchen printers at 127.0.0.21 and .22 (0: none)."),
        QStringLiteral("port"), QStringLiteral("9100"));
    parser.addOption(portOption);
    parser.addOption(kitchenPortOption);
    parser.addOption(seedOption);
    parser.addOption(printerPortOption);
    parser.addOption(printerDirOption);
    // For --help or an unknown option, process() prints its text and ends the program, so the
    // lines below run only with a parsed command line.
    parser.process(app);

    bool portOk = false;
    // toUInt clears portOk for empty, negative or non-numeric text. The range test is still
    // needed: 70000 fits a uint, but the later cast to quint16 would turn it into 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "vyk_demo_store: --port must be a number from 0 to 65535\n");
        return 2;
    }
    // Each toUInt call writes portOk again, so the shared flag speaks only for the option just
    // read.
    const uint printerPort = parser.value(printerPortOption).toUInt(&portOk);
    if (!portOk || printerPort > 65535) {
        std::fprintf(stderr, "vyk_demo_store: --printer-port must be a number from 0 to 65535\n");
        return 2;
    }
    const uint kitchenPort = parser.value(kitchenPortOption).toUInt(&portOk);
    if (!portOk || kitchenPort > 65535) {
        std::fprintf(stderr, "vyk_demo_store: --kitchen-port must be a number from 0 to 65535\n");
        return 2;
    }
    vyk::Json seed = vyk::test::DemoStore::builtInSeed();
    if (parser.isSet(seedOption)) {
        auto fromFile = vyk::test::DemoStore::readSeed(parser.value(seedOption));
        if (!fromFile) {
            std::fprintf(stderr, "vyk_demo_store: cannot read the seed %s\n", qPrintable(parser.value(seedOption)));
            return 2;
        }
        // The file replaces the built-in seed as a whole; the two are not merged.
        seed = std::move(*fromFile);
    }
    vyk::test::FakeWebService service(vyk::test::FakeWebService::Scheme::http, static_cast<quint16>(port));
    if (!service.isListening()) {
        std::fprintf(stderr, "vyk_demo_store: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    const QString printerDir =
        parser.isSet(printerDirOption)
            ? parser.value(printerDirOption)
            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/printer");
    vyk::test::DemoCapturePrinter printer(printerDir, static_cast<quint16>(printerPort));
    if (!printer.isListening()) {
        std::fprintf(stderr, "vyk_demo_store: the printer cannot listen on 127.0.0.1:%u\n", printerPort);
        return 1;
    }
    // The kitchen printers are a convenience: one whose address is taken (say
    // by a second demo store) is reported and left out.
    std::vector<std::unique_ptr<vyk::test::DemoCapturePrinter>> kitchenPrinters;
    // Here 0 leaves the printers out, while for the other two port options it asks for any free
    // port.
    if (kitchenPort != 0) {
        for (const char* address : {"127.0.0.21", "127.0.0.22"}) {
            const QString host = QString::fromLatin1(address);
            auto kitchen = std::make_unique<vyk::test::DemoCapturePrinter>(
                printerDir + QStringLiteral("/kitchen-") + host, static_cast<quint16>(kitchenPort), QHostAddress(host),
                QStringLiteral("ticket"));
            if (!kitchen->isListening()) {
                std::fprintf(stderr, "vyk_demo_store: the kitchen printer cannot listen on %s:%u\n", address,
                             kitchenPort);
                // Leaving the loop body destroys this printer, so the vector holds only printers
                // that listen and the startup text below names no others.
                continue;
            }
            kitchenPrinters.push_back(std::move(kitchen));
        }
    }
    // Declared after the service and so destroyed before it, which matters because the store's
    // routes ask the service for URLs.
    vyk::test::DemoStore store(service, seed);
    // A transfer QR shown at the counter is paid a few seconds later.
    store.setAutoPayDelayMs(5000);
    // Each line is flushed at once, since stdout is buffered in blocks when it goes to a pipe or a
    // file.
    store.setInvoiceLog([](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    const auto signIn = store.signIn();
    std::printf("vyk_demo_store listening on %s\n", qPrintable(store.baseUrl()));
    std::printf("intermediate service on %s\n", qPrintable(store.modernBaseUrl()));
    std::printf("legacy service on %s\n", qPrintable(service.url(QStringLiteral("/ZaReva/rest/dravel/"))));
    std::printf("support chat on %s\n", qPrintable(store.supportChatBaseUrl()));
    std::printf("capture printer on %s (receipts saved in %s)\n", qPrintable(printer.address()),
                qPrintable(printer.folder()));
    for (const auto& kitchen : kitchenPrinters) {
        std::printf("kitchen printer on %s (tickets saved in %s)\n", qPrintable(kitchen->address()),
                    qPrintable(kitchen->folder()));
    }
    std::printf("sign in: store code \"%s\", user \"%s\", password \"%s\"\n", qPrintable(signIn.domain),
                qPrintable(signIn.userName), qPrintable(signIn.password));
    // exec() blocks from here on, so without this flush a script reading the output could wait in
    // vain for the addresses.
    std::fflush(stdout);
    return app.exec();
}
