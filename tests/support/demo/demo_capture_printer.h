#pragma once

// The demo store's printers: a capture server on a loopback address that
// turns each job into a PNG in a folder, so whoever runs the application
// against the demo store can see what would have come out of the receipt
// printer or a kitchen printer.
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <memory>

class QImage;

namespace vyk::test {

class TcpCaptureServer;
struct DecodedEscPos;

class DemoCapturePrinter {
public:
    /// Listens on `address`:`port` (0: any free port) and writes each job to
    /// `folder` (made when missing) as <filePrefix>-<n>.png.
    DemoCapturePrinter(const QString& folder, quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost,
                       const QString& filePrefix = QStringLiteral("receipt"));
    ~DemoCapturePrinter();
    DemoCapturePrinter(const DemoCapturePrinter&) = delete;
    DemoCapturePrinter& operator=(const DemoCapturePrinter&) = delete;

    bool isListening() const;
    quint16 port() const;
    /// "<address>:<port>", as a printer setting takes it.
    QString address() const;
    QString folder() const { return _folder; }
    /// The PNGs written so far, oldest first.
    const QStringList& savedFiles() const { return _saved; }

    /// A decoded job as paper: its text lines above its raster bands; a null
    /// image when the job printed nothing.
    static QImage paperImage(const DecodedEscPos& decoded);

private:
    void saveJob(const QByteArray& bytes);

    QString _folder;
    QHostAddress _address;
    QString _filePrefix;
    std::unique_ptr<TcpCaptureServer> _server;
    QStringList _saved;
};

/// Runs the event loop until `count` PNGs are saved or `timeoutMs` passed.
bool waitUntilSaved(const DemoCapturePrinter& printer, int count, int timeoutMs = 5000);

}  // namespace vyk::test
