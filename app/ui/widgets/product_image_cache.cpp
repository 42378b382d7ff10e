/*
 * Turns a product's image text, inline base64 or a web address, into a pixmap for a given place.
 * Inline text is decoded during the call. An address is looked up in the local image store, then
 * among the downloaded bytes, and only then requested; until a file decode or download ends, the
 * caller gets an empty pixmap and addressSettled tells it to ask again. Failures are remembered
 * either as no picture or as a pause before the next try. Bounded collections here are emptied
 * whole when they reach their limit.
 */
#include "ui/widgets/product_image_cache.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPixmapCache>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "data/images/product_image_store.h"
#include "data/remote/http_client.h"
#include "domain/log.h"

namespace vyk {

namespace {
// Pictures of a grid in memory: about a hundred tiles' worth at full size.
constexpr int kPixmapCacheKb = 64 * 1024;

// Builds the part of a pixmap key that keeps sizes and fits apart: 100 by 80 gives ":100x80", and
// ":100x80c" when covering.
QString sizeSuffix(QSize size, bool cover) {
    return QStringLiteral(":%1x%2%3").arg(size.width()).arg(size.height()).arg(cover ? QStringLiteral("c") : QString());
}

// Decodes pixels through QImageReader, refusing oversized pictures before
// their pixels are allocated; scaled to fit `size` when it is valid.
QImage readImage(QIODevice* device, QSize size, bool cover) {
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The product is taken in 64 bits: 50000 by 50000 is 2.5 billion, more than an int holds. A
    // format that does not tell its size up front passes this check and is read unscaled.
    if (full.isValid() && qint64(full.width()) * full.height() > ProductImageCache::kMaxPixels) return {};
    QSize scaled;
    if (size.isValid() && full.isValid()) {
        // For a 100x100 place, an 800x400 picture becomes 200x100 when covering and 100x50 when
        // fitting.
        scaled = full.scaled(size, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        if (scaled.width() < full.width()) reader.setScaledSize(scaled);  // never scaled up by the reader
    }
    const QImage image = reader.read();
    // A picture that covers its place is as large as the place, also when
    // the picture itself is smaller.
    if (cover && scaled.isValid() && !image.isNull() && image.width() < scaled.width())
        return image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}
}  // namespace

// Created on first use and never deleted, so callbacks that capture the cache stay valid until the
// process ends.
ProductImageCache& ProductImageCache::instance() {
    static ProductImageCache* cache = new ProductImageCache;
    return *cache;
}

ProductImageCache::ProductImageCache() {
    // QPixmapCache is shared by the whole process, so a larger limit set elsewhere is kept.
    if (QPixmapCache::cacheLimit() < kPixmapCacheKb) QPixmapCache::setCacheLimit(kPixmapCacheKb);
}

// Forgets results and counters and installs the clock; an empty one means system time. Clearing
// _fileDecodes also makes decodes still running drop their result when they finish. The pixmap
// cache is cleared for the whole process, not just for these pictures.
void ProductImageCache::reset(std::function<qint64()> now) {
    _decodeCache.clear();
    _noImageUrls.clear();
    _retryAt.clear();
    _loaded.clear();
    _generations.clear();
    _fileDecodes.clear();
    _failedFileDecodes.clear();
    _loadedBytes = 0;
    _clock = std::move(now);
    _decodeCount = _pixelDecodeCount = _networkRequests = 0;
    QPixmapCache::clear();
}

qint64 ProductImageCache::now() const {
    return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
}

bool ProductImageCache::isHttpUrl(const QString& text) {
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

std::optional<QByteArray> ProductImageCache::decode(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // A stored nullopt is a hit too, so text that failed once is not decoded again while its entry
    // stays.
    if (auto it = _decodeCache.constFind(text); it != _decodeCache.constEnd()) return *it;
    ++_decodeCount;
    QStringView data(text);
    if (text.startsWith(QLatin1String("data:"))) {
        // In "data:image/png;base64,AAAA" only "AAAA" is decoded. Without a comma the whole text
        // goes to the decoder, which stops at the colon and yields no picture.
        const auto comma = text.indexOf(QLatin1Char(','));
        if (comma >= 0) data = data.mid(comma + 1);
    }
    const auto result = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    std::optional<QByteArray> outcome;
    if (result && !result.decoded.isEmpty()) outcome = result.decoded;
    if (_decodeCache.size() >= kDecodeBound) _decodeCache.clear();
    _decodeCache.insert(text, outcome);
    return outcome;
}

// The caller's key must name both the bytes and the size, because a hit returns without looking at
// either.
QPixmap ProductImageCache::decodePixels(const QByteArray& bytes, QSize size, bool cover, const QString& cacheKey) {
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap)) return pixmap;
    ++_pixelDecodeCount;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = readImage(&buffer, size, cover);
    if (image.isNull()) return {};
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

QPixmap ProductImageCache::inlinePixmap(const QString& text, QSize size, bool cover) {
    const std::optional<QByteArray> bytes = decode(text);
    if (!bytes) return {};
    // The text's hash and length name its pixels; the bytes are never rehashed.
    const QString key = QStringLiteral("pti:%1:%2").arg(qHash(text)).arg(text.size()) + sizeSuffix(size, cover);
    return decodePixels(*bytes, size, cover, key);
}

QPixmap ProductImageCache::picture(const QString& image, QSize size, bool cover) {
    if (image.isEmpty()) return {};
    return isHttpUrl(image) ? addressPixmap(image, size, cover) : inlinePixmap(image, size, cover);
}

// Answers with what is at hand and otherwise starts the work and returns an empty pixmap. A file
// in the store wins over downloaded bytes for the same address.
QPixmap ProductImageCache::addressPixmap(const QString& url, QSize size, bool cover) {
    if (ProductImageStore* store = ProductImageStore::open()) {
        if (auto id = store->productIdFromImageUrl(url)) {
            if (auto file = store->fileFor(*id)) {
                // Keyed on this product's own file: another product's
                // picture landing leaves this one's pixels good.
                const QString key =
                    QStringLiteral("ptf:%1:%2").arg(store->fileStamp(*id)).arg(*file) + sizeSuffix(size, cover);
                QPixmap pixmap;
                if (QPixmapCache::find(key, &pixmap)) return pixmap;
                decodeFileOffThePaint(url, *file, size, cover, key);
                return {};
            }
        }
    }
    // The generation is part of the key, so after forget() newly downloaded bytes do not meet the
    // pixels of the old ones.
    if (auto it = _loaded.constFind(url); it != _loaded.constEnd())
        return decodePixels(*it, size, cover,
                            QStringLiteral("ptu:%1:").arg(_generations.value(url)) + url + sizeSuffix(size, cover));
    if (!skipNetwork(url)) startLoad(url);
    return {};
}

void ProductImageCache::decodeFileOffThePaint(const QString& url, const QString& file, QSize size, bool cover,
                                              const QString& key) {
    // Reading and decoding a file takes longer than a frame: it runs in the
    // pool, and the tiles showing the address redraw once its pixels are in.
    if (_fileDecodes.contains(key) || _failedFileDecodes.contains(key)) return;
    // The key marks a running decode, so repaints meanwhile do not queue the same file again.
    _fileDecodes.insert(key);
    ++_pixelDecodeCount;
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture() so that a quick finish is not missed. The slot runs in the
    // cache's thread, where the QImage may become a QPixmap; the pool works only on copies of the
    // file name, size and fit.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url, key] {
        watcher->deleteLater();
        if (!_fileDecodes.remove(key)) return;  // forgotten meanwhile
        const QImage image = watcher->result();
        if (image.isNull()) {
            // A file that does not decode is not read again at every paint.
            if (_failedFileDecodes.size() >= kAddressBound) _failedFileDecodes.clear();
            _failedFileDecodes.insert(key);
        } else {
            QPixmapCache::insert(key, QPixmap::fromImage(image));
        }
        // Sent after a failure as well, so that tiles can settle on having no picture.
        emit addressSettled(url);
    });
    watcher->setFuture(QtConcurrent::run([file, size, cover] {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly)) return QImage();
        return readImage(&input, size, cover);
    }));
}

// True while the pause after a failed load lasts. The first question at or after the stored time
// erases the entry and allows a new try.
bool ProductImageCache::waitingRetry(const QString& url) {
    auto it = _retryAt.find(url);
    if (it == _retryAt.end()) return false;
    if (now() < *it) return true;
    _retryAt.erase(it);
    return false;
}

// For an address that belongs to a store product, the store has the last word; other addresses may
// be loaded.
bool ProductImageCache::skipNetwork(const QString& url) {
    if (_noImageUrls.contains(url)) return true;
    if (waitingRetry(url)) return true;
    if (ProductImageStore* store = ProductImageStore::open())
        if (auto id = store->productIdFromImageUrl(url)) return store->knownWithoutImage(*id);
    return false;
}

// Decides whether a failure is final: 404 is, while 429, 500 or a lost connection with status 0 is
// not. The phrase for status 0 must match the message loadAddress() gives for an empty body.
bool ProductImageCache::isDefinitiveNoImage(int httpStatus, const QString& message) {
    // 408 and 429 ask to come back later: they wait like other failures.
    if (httpStatus >= 400 && httpStatus <= 499) return httpStatus != 408 && httpStatus != 429;
    return httpStatus == 0 && message.contains(QLatin1String("is an empty file"));
}

void ProductImageCache::rememberNoImage(const QString& url) {
    if (_noImageUrls.size() >= kAddressBound) _noImageUrls.clear();
    _noImageUrls.insert(url);
}

void ProductImageCache::recordLoadError(const QString& url, int httpStatus, const QString& message) {
    if (isDefinitiveNoImage(httpStatus, message)) {
        rememberNoImage(url);
        return;
    }
    if (_retryAt.size() >= kAddressBound) _retryAt.clear();
    _retryAt.insert(url, now() + kRetryPauseMs);
}

namespace {
// The parameters are taken by value because the coroutine outlives the call that started it. The
// outcome goes to done: bytes with 200, or nullopt with a status and message.
QCoro::Task<> loadAddress(std::shared_ptr<HttpClient> client, QString url,
                          std::function<void(QString, std::optional<QByteArray>, int, QString)> done) {
    auto body = std::make_shared<QByteArray>();
    // Tells a download stopped for its size from other HTTP errors; it is reported as 413, which
    // isDefinitiveNoImage() treats as final.
    auto tooLarge = std::make_shared<bool>(false);
    HttpRequest request;
    request.path = url;
    request.replyType = HttpReplyType::bytes;
    request.onData = [body, tooLarge](QByteArrayView chunk) {
        if (body->size() + chunk.size() > ProductImageCache::kMaxDownloadBytes) {
            *tooLarge = true;
            return false;
        }
        body->append(chunk);
        return true;
    };
    try {
        co_await client->send(std::move(request));
        if (body->isEmpty())
            done(url, std::nullopt, 0, QStringLiteral("the picture is an empty file"));
        else
            done(url, *body, 200, QString());
    } catch (const HttpError& error) {
        // A picture over the size cap will not shrink by waiting: no picture.
        if (*tooLarge)
            done(url, std::nullopt, 413, QStringLiteral("the picture is larger than 5 MiB"));
        else
            done(url, std::nullopt, error.statusCode(), error.message());
    } catch (const std::exception& error) {
        done(url, std::nullopt, 0, QString::fromUtf8(error.what()));
    }
}
}  // namespace

// Drops what is known of an address, bytes and failures alike, then signals so that tiles ask for
// it again.
void ProductImageCache::forget(const QString& url) {
    if (auto it = _loaded.find(url); it != _loaded.end()) {
        _loadedBytes -= it->size();
        _loaded.erase(it);
    }
    _noImageUrls.remove(url);
    _retryAt.remove(url);
    if (_generations.size() >= kAddressBound) _generations.clear();
    _generations[url] += 1;
    emit addressSettled(url);
}

void ProductImageCache::startLoad(const QString& url) {
    // Only plain web addresses with a host; nothing else is fetched.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isHttpUrl(url) || !parsed.isValid() || parsed.host().isEmpty()) {
        rememberNoImage(url);
        return;
    }
    // Several tiles showing one address share a single request; its end signals them all.
    if (_inFlight.contains(url)) return;
    if (!_client) {
        // Its own client: no interceptors, so no credentials go to picture hosts.
        HttpClientOptions options;
        options.connectTimeout = std::chrono::seconds(10);
        options.receiveTimeout = std::chrono::seconds(20);
        options.replyType = HttpReplyType::bytes;
        options.maxRedirects = 3;
        _client = HttpClient::create(std::move(options));
    }
    // Marked before the load starts, since the coroutine runs at once and its callback removes the
    // mark.
    _inFlight.insert(url);
    ++_networkRequests;
    loadAddress(_client, url, [this](QString address, std::optional<QByteArray> bytes, int status, QString message) {
        _inFlight.remove(address);
        if (bytes) {
            // Emptied whole when full, like the other collections.
            if (_loaded.size() >= kDecodeBound || _loadedBytes + bytes->size() > kMaxLoadedBytes) {
                _loaded.clear();
                _loadedBytes = 0;
            }
            // Counts only the difference when the address already had bytes: replacing 300 with
            // 500 adds 200. After the clearing above the old size is 0.
            _loadedBytes += bytes->size() - _loaded.value(address).size();
            _loaded.insert(address, *bytes);
        } else {
            log::info(log::tag::images, QStringLiteral("no picture from %1 (%2)").arg(address).arg(status));
            recordLoadError(address, status, message);
        }
        emit addressSettled(address);
    });
}

}  // namespace vyk
