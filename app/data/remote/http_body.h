#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "data/remote/multipart_form.h"
#include "domain/json_fwd.h"

namespace vyk {

/// The body of an outgoing request: none, a JSON value (sent as compact JSON
/// text), raw bytes with their content type, or a multipart form.
class HttpBody {
public:
    enum class Kind { none, json, bytes, form };

    HttpBody() = default;
    static HttpBody json(const Json& value);
    static HttpBody json(Json&& value);
    static HttpBody bytes(const QByteArray& data, const QByteArray& contentType = "application/octet-stream");
    static HttpBody text(const QString& text, const QByteArray& contentType = "text/plain; charset=utf-8");
    static HttpBody form(const MultipartForm& form);

    Kind kind() const { return _kind; }
    bool isNone() const { return _kind == Kind::none; }
    /// The JSON value; a JSON null for other kinds.
    const Json& jsonValue() const;
    const QByteArray& bytesValue() const { return _bytes; }
    const std::optional<MultipartForm>& formValue() const { return _form; }

    /// A copy fit to be sent again: a form gets a fresh boundary.
    HttpBody clone() const;

    /// The bytes to send and their content type (empty for no body).
    QByteArray encode() const;
    QByteArray contentType() const;

private:
    Kind _kind = Kind::none;
    std::shared_ptr<const Json> _json;
    QByteArray _bytes;
    QByteArray _contentType;
    std::optional<MultipartForm> _form;
};

}  // namespace vyk
