/*
 * Keeps a record's picture as base64 text and replaces it with a chosen file, shrunk and
 * re-encoded. pick() awaits the file chooser, runs pickedPictureFile() on a worker thread, then
 * stores the text and preview back in the object and calls the owner's handler. The busy flag
 * spans that whole path and blocks a second pick or a clear() meanwhile.
 */
#include "application/manage/image_pick_field_state.h"

#include <QBuffer>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

namespace vyk {

ImagePickFieldState::ImagePickFieldState(std::optional<QString> initial, ChangeHandler onChanged, QObject* parent)
    : QObject(parent), _b64(std::move(initial)), _onChanged(std::move(onChanged)) {}

std::optional<QByteArray> ImagePickFieldState::bytes() const {
    if (!_b64 || _b64->isEmpty()) return std::nullopt;
    // Strict decoding matters: the default skips foreign characters and would turn a web address
    // into meaningless bytes, while here its ":" gives nothing.
    auto decoded = QByteArray::fromBase64Encoding(_b64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}

void ImagePickFieldState::reset(std::optional<QString> image) {
    _b64 = std::move(image);
    // The preview belongs to the last pick, so it must go before changed() makes the field redraw.
    _preview = QImage();
    emit changed();
    if (_onChanged) _onChanged(_b64);
}

void ImagePickFieldState::clear() {
    if (_busy) return;
    reset(std::nullopt);
}

void ImagePickFieldState::setBusy(bool busy) {
    if (_busy == busy) return;
    _busy = busy;
    emit changed();
}

QCoro::Task<void> ImagePickFieldState::pick(ImagePickHost host) {
    if (_busy || !host.chooseFile) co_return;
    // The object may be destroyed during either await, so self is tested after each one before a
    // member is touched. The host is taken by value so that it outlives those waits.
    QPointer<ImagePickFieldState> self(this);
    setBusy(true);
    std::optional<PickedPicture> picked;
    try {
        const std::optional<QString> path = co_await host.chooseFile();
        if (self && path) {
            // Reading, shrinking and encoding a camera photo, and scaling it
            // for the preview, take far longer than a frame: all on a worker.
            QFuture<std::optional<PickedPicture>> work =
                QtConcurrent::run(&ImagePickFieldState::pickedPictureFile, *path, host.previewPixels);
            picked = co_await work;
        }
    } catch (...) {
        if (self) setBusy(false);
        throw;
    }
    if (!self) co_return;
    // Empty after a cancel or a file that is not a picture; the old picture then stays and the
    // handler is not called.
    if (picked) {
        _b64 = std::move(picked->base64);
        _preview = std::move(picked->preview);
        if (_onChanged) _onChanged(_b64);
    }
    // Comes last, so its changed() announces the new picture and the end of the busy state
    // together.
    setBusy(false);
}

namespace {

/// The stored form of a decoded picture: shrunk or enlarged to the stored
/// side, as JPEG bytes.
QByteArray imagePickStoredJpeg(const QImage& image) {
    // The longer side becomes 400 and the other follows: 4000x3000 gives 400x300, and 300x600
    // gives 200x400. A square takes the height branch.
    const QImage sized = image.height() < image.width()
                             ? image.scaledToWidth(ImagePickFieldState::kStoredSide, Qt::SmoothTransformation)
                             : image.scaledToHeight(ImagePickFieldState::kStoredSide, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the alpha channel is dropped before encoding.
    if (!sized.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", ImagePickFieldState::kJpegQuality))
        throw std::runtime_error("the picture could not be encoded as JPEG");
    return jpeg;
}

}  // namespace

std::optional<QString> ImagePickFieldState::shrinkPicture(const QByteArray& bytes) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return std::nullopt;
    return QString::fromLatin1(imagePickStoredJpeg(image).toBase64());
}

// An unreadable file or a failed encoding throws, while readable content that is not a picture
// returns nothing. It is static and uses only its arguments, so it can run off the UI thread.
std::optional<PickedPicture> ImagePickFieldState::pickedPictureFile(const QString& path, QSize previewPixels) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("the picture file could not be read: " + path).toStdString());
    const QImage image = QImage::fromData(file.readAll());
    if (image.isNull()) return std::nullopt;
    const QByteArray jpeg = imagePickStoredJpeg(image);
    PickedPicture picked{.base64 = QString::fromLatin1(jpeg.toBase64()), .preview = {}};
    if (!previewPixels.isEmpty()) {
        // What the field would show: the stored JPEG, covering the box.
        const QImage stored = QImage::fromData(jpeg, "JPEG");
        const QImage covering = stored.scaled(previewPixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The scaled picture is at least as large as the box, and the excess is cut equally from
        // both sides. A 400x300 picture for a 100x100 box becomes 133x100 and is cropped from x =
        // 16.
        const QRect middle((covering.width() - previewPixels.width()) / 2, (covering.height() - previewPixels.height()) / 2,
                           previewPixels.width(), previewPixels.height());
        picked.preview = covering.copy(middle).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return picked;
}


}  // namespace vyk
