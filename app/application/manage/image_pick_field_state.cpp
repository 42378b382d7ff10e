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
    auto decoded = QByteArray::fromBase64Encoding(_b64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}

void ImagePickFieldState::reset(std::optional<QString> image) {
    _b64 = std::move(image);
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
    QPointer<ImagePickFieldState> self(this);
    setBusy(true);
    std::optional<QString> picked;
    try {
        const std::optional<QString> path = co_await host.chooseFile();
        if (self && path) {
            // Reading and shrinking a camera photo takes far longer than a frame.
            QFuture<std::optional<QString>> work = QtConcurrent::run(&ImagePickFieldState::shrinkPictureFile, *path);
            picked = co_await work;
        }
    } catch (...) {
        if (self) setBusy(false);
        throw;
    }
    if (!self) co_return;
    if (picked) {
        _b64 = picked;
        emit changed();
        if (_onChanged) _onChanged(_b64);
    }
    setBusy(false);
}

std::optional<QString> ImagePickFieldState::shrinkPicture(const QByteArray& bytes) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return std::nullopt;
    const QImage sized = image.height() < image.width()
                             ? image.scaledToWidth(kStoredSide, Qt::SmoothTransformation)
                             : image.scaledToHeight(kStoredSide, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!sized.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", kJpegQuality))
        throw std::runtime_error("the picture could not be encoded as JPEG");
    return QString::fromLatin1(jpeg.toBase64());
}

std::optional<QString> ImagePickFieldState::shrinkPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("the picture file could not be read: " + path).toStdString());
    return shrinkPicture(file.readAll());
}

}  // namespace vyk
