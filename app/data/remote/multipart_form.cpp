/*
 * Collects form parts in call order and writes them out as one multipart/form-data body. The
 * boundary is drawn once, in the constructor, and both contentType and encode use it, so the
 * header and the body of a request must come from the same object. encode changes nothing and can
 * be repeated.
 */
#include "data/remote/multipart_form.h"

#include <QRandomGenerator>

namespace vyk {

namespace {

QByteArray newBoundary() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray boundary = "vyk-boundary-";
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < 24; ++i) boundary.append(digits[random->bounded(36)]);
    return boundary;
}

// Percent-encodes what could end the quoted value or its header line: a"b becomes "a%22b".
QByteArray quoted(const QString& text) {
    QByteArray out = "\"";
    for (char c : text.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\0')
            out += "%00";
        else
            out += c;
    }
    out += '"';
    return out;
}

// Line breaks and NUL are dropped, so the type stays on its header line; a type left empty becomes
// application/octet-stream.
QByteArray safeContentType(const QByteArray& type) {
    QByteArray clean;
    for (char c : type)
        if (c != '\r' && c != '\n' && c != '\0') clean += c;
    return clean.isEmpty() ? QByteArray("application/octet-stream") : clean;
}

}  // namespace

MultipartForm::MultipartForm() : _boundary(newBoundary()) {}

MultipartForm& MultipartForm::addField(const QString& name, const QString& value) {
    _parts.append(Part{name, value.toUtf8(), std::nullopt, {}});
    return *this;
}

MultipartForm& MultipartForm::addFile(const QString& name, const QByteArray& data, const QString& fileName,
                                      const QByteArray& contentType) {
    _parts.append(Part{name, data, fileName, contentType});
    return *this;
}

QByteArray MultipartForm::contentType() const {
    return "multipart/form-data; boundary=" + _boundary;
}

QByteArray MultipartForm::encode() const {
    QByteArray out;
    for (const Part& part : _parts) {
        out += "--" + _boundary + "\r\n";
        out += "Content-Disposition: form-data; name=" + quoted(part.name);
        if (part.fileName) {
            out += "; filename=" + quoted(*part.fileName) + "\r\n";
            out += "Content-Type: " + safeContentType(part.contentType);
        }
        // The first break ends the last header line, the second is the blank line before the data;
        // the file branch therefore adds none after its type.
        out += "\r\n\r\n";
        out += part.data;
        out += "\r\n";
    }
    out += "--" + _boundary + "--\r\n";
    return out;
}

MultipartForm MultipartForm::clone() const {
    MultipartForm copy;
    copy._parts = _parts;
    return copy;
}

}  // namespace vyk
