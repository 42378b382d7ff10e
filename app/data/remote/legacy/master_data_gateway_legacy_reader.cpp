// The legacy reply reader: records from XML or JSON replies, looked up
// without regard to the case of their keys.
#include <stdexcept>

#include "data/remote/legacy/legacy_record.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "domain/json.h"

namespace vyk {

namespace {

/// Lower-case ASCII equality of a key against an already lower-cased one;
/// keys with other characters are compared through QString.
bool equalsLowered(std::string_view key, std::string_view lowered, const QString& loweredText) {
    // One byte of 0x80 or above sends the key through QString, because folding bytes only covers A
    // to Z.
    bool ascii = true;
    for (const char c : key) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())).toLower() == loweredText;
    // Lengths are compared on the ASCII path only, since lower-casing other letters can change the
    // number of bytes. "AreaID" against "areaid" passes with 6 and 6.
    if (key.size() != lowered.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowered[i]) return false;
    }
    return true;
}

/// The element name without its namespace prefix, case kept.
QString localName(const QString& name) {
    // "a:AreaId" gives "AreaId", and a name without a colon is returned as it is.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

bool hasChildElements(const QjXmlNode& node) {
    for (const QjXmlNode& child : node.children()) {
        if (child.isElement()) return true;
    }
    return false;
}

}  // namespace

const Json* MasterDataGatewayLegacy::_ci(const Json& record, std::string_view key) {
    if (!record.is_object()) return nullptr;
    // The result points into `record`, here and in the scan below, so it is valid only while the
    // record lives and is not changed.
    const auto exact = record.find(key);
    if (exact != record.end()) return &*exact;
    // Built only after the exact look-up has missed, and once for the whole scan: the bytes serve
    // ASCII keys, the QString the others.
    const QString loweredText = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())).toLower();
    const QByteArray lowered = loweredText.toUtf8();
    const std::string_view loweredView(lowered.constData(), static_cast<std::size_t>(lowered.size()));
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (equalsLowered(it.key(), loweredView, loweredText)) return &it.value();
    }
    return nullptr;
}

Json MasterDataGatewayLegacy::_xmlToMap(const QjXmlNode& element) {
    Json record = Json::object();
    for (const QjXmlNode& child : element.children()) {
        // An element with element children is left out whole, so nested data does not appear in
        // the record, not even as joined text.
        if (!child.isElement() || hasChildElements(child)) continue;
        // Values are stored as texts even when they look like numbers, so callers convert them, as
        // asInt does for Capacity.
        record[localName(child.name()).toStdString()] = QjXml::innerText(child).toStdString();
    }
    return record;
}

std::vector<Json> MasterDataGatewayLegacy::_listOfMaps(const std::optional<QString>& body) {
    std::vector<Json> records;
    if (!body) return records;
    const QString trimmed = body->trimmed();
    if (trimmed.isEmpty()) return records;
    if (trimmed.startsWith(QLatin1Char('<'))) {
        const QjXmlNode document = QjXml::parse(trimmed);
        const QjXmlNode* root = document.firstElement();
        if (!root) return records;
        for (const QjXmlNode& child : root->children()) {
            // Each element under the root becomes a record, even one without leaf children, which
            // gives an empty object.
            if (child.isElement()) records.push_back(_xmlToMap(child));
        }
        return records;
    }
    Json decoded = legacy::decodeJson(trimmed);
    if (!decoded.is_array()) return records;
    records.reserve(decoded.size());
    for (Json& element : decoded) {
        // One bad element discards the records already moved, as the exception leaves with the
        // whole list.
        if (!element.is_object()) throw std::runtime_error("legacy reply list holds a value that is not an object");
        records.push_back(std::move(element));
    }
    return records;
}

std::optional<Json> MasterDataGatewayLegacy::_singleMap(const std::optional<QString>& body) {
    if (!body) return std::nullopt;
    const QString trimmed = body->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (trimmed.startsWith(QLatin1Char('<'))) {
        const QjXmlNode document = QjXml::parse(trimmed);
        const QjXmlNode* root = document.firstElement();
        if (!root) return std::nullopt;
        // Here the root itself is the record, while _listOfMaps treats it as a wrapper. A root
        // without leaf children gives an empty record, not nothing.
        return _xmlToMap(*root);
    }
    Json decoded = legacy::decodeJson(trimmed);
    if (!decoded.is_object()) return std::nullopt;
    return decoded;
}

}  // namespace vyk
