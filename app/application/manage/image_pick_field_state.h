#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace vyk {

/// What the picture field asks of its screen: the file chooser, awaited.
/// Nothing when the user cancels.
struct ImagePickHost {
    std::function<QCoro::Task<std::optional<QString>>()> chooseFile;
    /// The preview box in device pixels: the worker also makes the picture
    /// that covers it, so showing a pick costs the UI thread nothing. Empty:
    /// no preview is made.
    QSize previewPixels{};
};

/// What a pick's worker gives back: the stored text and the preview.
struct PickedPicture {
    QString base64;
    QImage preview;  ///< covers the asked box, centred and cropped; null when none was asked
};

/// The picture of a record being edited, kept as base64 text of a JPEG (the
/// form products and customers store it in). A pick reads, decodes and
/// shrinks the chosen file on a worker while the field shows it is busy.
class ImagePickFieldState : public QObject {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const std::optional<QString>&)>;
    /// The longer side a picked picture is stored at, and its JPEG quality.
    static constexpr int kStoredSide = 400;
    static constexpr int kJpegQuality = 80;

    ImagePickFieldState(std::optional<QString> initial, ChangeHandler onChanged, QObject* parent = nullptr);

    const std::optional<QString>& base64() const { return _b64; }
    bool busy() const { return _busy; }
    /// The decoded picture bytes: nothing for no text, empty text or text that
    /// is not base64 (such as a web address the server keeps).
    std::optional<QByteArray> bytes() const;
    /// The picked picture made to cover the preview box, while it is the
    /// one shown; null otherwise (the field then decodes base64()).
    const QImage& preview() const { return _preview; }
    bool canPick() const { return !_busy; }
    bool canClear() const { return !_busy && bytes().has_value(); }

    /// Shows `image` and tells the owner (the dialog's Reset).
    void reset(std::optional<QString> image);
    void clear();
    /// Chooses a file and stores its shrunken picture. A cancel or a file that
    /// is not a picture changes nothing; a failure clears busy and is rethrown.
    QCoro::Task<void> pick(ImagePickHost host);

    /// The picture in `bytes` (format read from the content) shrunk or
    /// enlarged to kStoredSide on its longer side — the width when wider than
    /// tall — as base64 of a JPEG; nothing when it is not a picture.
    static std::optional<QString> shrinkPicture(const QByteArray& bytes);
    /// A pick's whole work, for a worker: the file read, shrunk, encoded as
    /// base64 of a JPEG, and the stored picture scaled to cover `previewPixels`.
    static std::optional<PickedPicture> pickedPictureFile(const QString& path, QSize previewPixels);

signals:
    void changed();

private:
    void setBusy(bool busy);

    std::optional<QString> _b64;
    QImage _preview;
    ChangeHandler _onChanged;
    bool _busy = false;
};

}  // namespace vyk
