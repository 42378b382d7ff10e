#include "hardware/printer/thermal_logo.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPainter>

#include "core/app_log.h"
#include "hardware/printer/logo_fetcher.h"
#include "domain/log.h"

namespace vyk {

namespace {


/// Downloaded logos by trimmed URL, none for a failed load; kept for the
/// process's life. Touched only on the UI thread.
QHash<QString, std::optional<QByteArray>>& logoByUrl() {
    static QHash<QString, std::optional<QByteArray>> cache;
    return cache;
}

/// The last bytes converted and the result.
struct LogoMemo {
    QByteArray input;
    QByteArray output;
};
std::optional<LogoMemo>& logoMemo() {
    static std::optional<LogoMemo> memo;
    return memo;
}

QCoro::Task<> refreshLogoInBackground(QString url) {
    std::optional<QByteArray> fresh = co_await LogoFetcher::fetch(url);
    if (!fresh || fresh->isEmpty()) co_return;  // a failed reload keeps what works
    std::optional<QByteArray>& cached = logoByUrl()[url];
    if (!cached || *cached != *fresh) cached = std::move(fresh);
}

QByteArray converted(const QByteArray& bytes) {
    std::optional<LogoMemo>& memo = logoMemo();
    if (!memo || memo->input != bytes) memo = LogoMemo{bytes, ThermalLogo::normalizeForThermal(bytes)};
    return memo->output;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> ThermalLogo::prepare(std::optional<QByteArray> bytes, QString rawUrl) {
    std::optional<QByteArray> loaded = std::move(bytes);
    if (!loaded) {
        const QString url = rawUrl.trimmed();
        if (url.isEmpty()) co_return std::nullopt;
        auto& cache = logoByUrl();
        if (auto found = cache.constFind(url); found != cache.constEnd()) {
            loaded = *found;
            refreshLogoInBackground(url);  // not awaited: only later receipts see it
        } else {
            loaded = co_await LogoFetcher::fetch(url);
            cache.insert(url, loaded);
        }
    }
    if (!loaded || loaded->isEmpty()) co_return std::nullopt;
    co_return converted(*loaded);
}

std::optional<QImage> ThermalLogo::decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Checked before decoding: a small file can claim an enormous image.
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > kMaxPixels) {
        AppLog::warn(log::tag::print, QStringLiteral("image decode failed"),
                     size.isValid() ? QStringLiteral("%1 x %2 pixels is too large").arg(size.width()).arg(size.height())
                                    : reader.errorString());
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        AppLog::warn(log::tag::print, QStringLiteral("image decode failed"), reader.errorString());
        return std::nullopt;
    }
    return image;
}

QByteArray ThermalLogo::normalizeForThermal(const QByteArray& bytes) {
    std::optional<QImage> decoded = decode(bytes);
    if (!decoded) {
        AppLog::warn(log::tag::print, QStringLiteral("logo monochrome conversion failed"));
        return bytes;
    }
    QImage image = *decoded;
    if (image.width() > kMaxWidth) image = image.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);

    // Transparent pixels land on white first: their colour channels are
    // often black, and a transparent background must not print as a block.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    for (int y = 0; y < flat.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(flat.scanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            const int luma = (299 * qRed(line[x]) + 587 * qGreen(line[x]) + 114 * qBlue(line[x]));
            line[x] = luma < 170 * 1000 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // Qt maps quality 69 to zlib level 3.
    if (!flat.save(&out, "PNG", 69)) {
        AppLog::warn(log::tag::print, QStringLiteral("logo monochrome conversion failed"));
        return bytes;
    }
    return png;
}

void ThermalLogo::clearCache() {
    logoByUrl().clear();
    logoMemo().reset();
}

}  // namespace vyk
