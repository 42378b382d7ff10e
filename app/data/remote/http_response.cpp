/*
 * Gives one view of a reply body whichever way it was decoded. bodyText() picks the source by
 * dataKind and sends JSON through data() to a recursive writer, and a separate check tells from
 * the content type whether a body counts as JSON.
 */
#include "data/remote/http_response.h"

#include "domain/json.h"

namespace vyk {

const Json& HttpResponse::data() const {
    // Static, so the returned reference stays valid when there is no JSON to point at.
    static const Json none;
    return json ? *json : none;
}

QString HttpResponse::bodyText() const {
    switch (dataKind) {
        case DataKind::none:
            return {};
        case DataKind::json:
            return jsonGenericText(data());
        case DataKind::text:
            return text;
        case DataKind::bytes:
            return QString::fromUtf8(bytes);
    }
    return {};
}

namespace {

// Appends to one shared string while recursing: {"a":["x",1],"b":null} becomes {a: [x, 1], b:
// null}. Keys and strings are neither quoted nor escaped, so the result can't be parsed back as
// JSON.
void appendGeneric(QString& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += QLatin1Char('{');
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += QLatin1String(", ");
                first = false;
                out += QString::fromStdString(key);
                out += QLatin1String(": ");
                appendGeneric(out, member);
            }
            out += QLatin1Char('}');
            break;
        }
        case Json::value_t::array: {
            out += QLatin1Char('[');
            bool first = true;
            for (const auto& member : value) {
                if (!first) out += QLatin1String(", ");
                first = false;
                appendGeneric(out, member);
            }
            out += QLatin1Char(']');
            break;
        }
        case Json::value_t::string:
            out += QString::fromStdString(value.get_ref<const std::string&>());
            break;
        case Json::value_t::null:
        case Json::value_t::discarded:
            out += QLatin1String("null");
            break;
        default:
            out += QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
            break;
    }
}

}  // namespace

QString jsonGenericText(const Json& value) {
    QString out;
    appendGeneric(out, value);
    return out;
}

bool isJsonContentType(QByteArrayView contentType) {
    // Parameters are cut off first: "Application/JSON ; charset=utf-8" is compared as
    // "application/json", and "application/problem+json" passes by its suffix.
    qsizetype end = contentType.indexOf(';');
    if (end < 0) end = contentType.size();
    const QByteArray mime = contentType.first(end).trimmed().toByteArray().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

}  // namespace vyk
