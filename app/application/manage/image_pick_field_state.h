#pragma once

#include <QByteArray>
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
    /// shrinkPicture of a file's content; nothing when it cannot be read.
    static std::optional<QString> shrinkPictureFile(const QString& path);

signals:
    void changed();

private:
    void setBusy(bool busy);

    std::optional<QString> _b64;
    ChangeHandler _onChanged;
    bool _busy = false;
};

}  // namespace vyk
