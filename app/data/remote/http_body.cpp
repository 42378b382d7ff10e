#include "data/remote/http_body.h"

#include "domain/json.h"

namespace vyk {

namespace {
const Json& nullJson() {
    static const Json value;
    return value;
}
}  // namespace

HttpBody HttpBody::json(const Json& value) {
    HttpBody body;
    body._kind = Kind::json;
    body._json = std::make_shared<const Json>(value);
    return body;
}

HttpBody HttpBody::json(Json&& value) {
    HttpBody body;
    body._kind = Kind::json;
    body._json = std::make_shared<const Json>(std::move(value));
    return body;
}

HttpBody HttpBody::bytes(const QByteArray& data, const QByteArray& contentType) {
    HttpBody body;
    body._kind = Kind::bytes;
    body._bytes = data;
    body._contentType = contentType;
    return body;
}

HttpBody HttpBody::text(const QString& text, const QByteArray& contentType) {
    return bytes(text.toUtf8(), contentType);
}

HttpBody HttpBody::form(const MultipartForm& form) {
    HttpBody body;
    body._kind = Kind::form;
    body._form = form;
    return body;
}

const Json& HttpBody::jsonValue() const {
    return _json ? *_json : nullJson();
}

HttpBody HttpBody::clone() const {
    HttpBody copy = *this;
    if (_form) copy._form = _form->clone();
    return copy;
}

QByteArray HttpBody::encode() const {
    switch (_kind) {
        case Kind::none:
            return {};
        case Kind::json:
            return json::dump(*_json);
        case Kind::bytes:
            return _bytes;
        case Kind::form:
            return _form->encode();
    }
    return {};
}

QByteArray HttpBody::contentType() const {
    switch (_kind) {
        case Kind::none:
            return {};
        case Kind::json:
            return "application/json";
        case Kind::bytes:
            return _contentType;
        case Kind::form:
            return _form->contentType();
    }
    return {};
}

}  // namespace vyk
