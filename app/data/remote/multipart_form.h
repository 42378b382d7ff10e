#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vyk {

/// A multipart/form-data body as a plain value: it is encoded each time it is
/// sent, so a request carrying it can be repeated. `clone` gives the same
/// parts under a fresh boundary.
class MultipartForm {
public:
    struct Part {
        QString name;
        QByteArray data;
        std::optional<QString> fileName;  ///< set for a file part
        QByteArray contentType;           ///< file parts only; empty gives application/octet-stream
    };

    MultipartForm();

    MultipartForm& addField(const QString& name, const QString& value);
    MultipartForm& addFile(const QString& name, const QByteArray& data, const QString& fileName,
                           const QByteArray& contentType = {});

    const QList<Part>& parts() const { return _parts; }
    const QByteArray& boundary() const { return _boundary; }
    /// "multipart/form-data; boundary=<boundary>".
    QByteArray contentType() const;
    /// The encoded body. Names and file names are quoted with quotes and line
    /// breaks percent-encoded, so a part cannot add header lines of its own.
    QByteArray encode() const;
    MultipartForm clone() const;

private:
    QList<Part> _parts;
    QByteArray _boundary;
};

}  // namespace vyk
