#pragma once

// The demo store's receipt printer: a capture server on 127.0.0.1 that turns
// each job into a PNG in a folder, so whoever runs the application against
// the demo store can see what would have come out of the printer.
#include <QString>
#include <QStringList>
#include <memory>

class QImage;

namespace vyk::test {

class TcpCaptureServer;
struct DecodedEscPos;

class DemoCapturePrinter {
public:
    /// Listens on 127.0.0.1:`port` (0: any free port) and writes each job to
    /// `folder` (made when missing) as receipt-<n>.png.
    DemoCapturePrinter(const QString& folder, quint16 port = 0);
    ~DemoCapturePrinter();
    DemoCapturePrinter(const DemoCapturePrinter&) = delete;
    DemoCapturePrinter& operator=(const DemoCapturePrinter&) = delete;

    bool isListening() const;
    quint16 port() const;
    /// "127.0.0.1:<port>", as a printer setting takes it.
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
    std::unique_ptr<TcpCaptureServer> _server;
    QStringList _saved;
};

/// Runs the event loop until `count` PNGs are saved or `timeoutMs` passed.
bool waitUntilSaved(const DemoCapturePrinter& printer, int count, int timeoutMs = 5000);

}  // namespace vyk::test
