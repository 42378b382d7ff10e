// libFuzzer target of the legacy XML: input as UTF-8 through the capped
// parser, every reader on every element, both document readers, and the
// leaf children of each element written back and parsed again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "data/remote/legacy/dto/invoice_xml_dto.h"
#include "data/remote/legacy/dto/order_xml_dto.h"
#include "data/remote/legacy/maintenance_gateway_legacy.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "domain/json.h"

using namespace vyk;

namespace {

void mustParse(const QString& text) {
    try {
        (void)QjXml::parse(text);
    } catch (const QjXmlParseError& error) {
        // What the writer makes must always read back.
        std::fprintf(stderr, "written XML did not parse: %s\n%s\n", error.what(), qPrintable(text));
        std::abort();
    }
}

bool isLeaf(const QjXmlNode& node) {
    for (const auto& child : node.children())
        if (child.isElement()) return false;
    return true;
}

void visit(const QjXmlNode& element) {
    QjXmlMap leaves;
    for (const QjXmlNode* child : element.elements()) {
        const QString& name = child->name();
        (void)QjXml::child(element, name);
        (void)QjXml::text(element, name);
        (void)QjXml::idOf(element, name);
        (void)QjXml::intOf(element, name);
        (void)QjXml::dateOf(element, name);
        (void)QjXml::decimalOf(element, name);
        if (isLeaf(*child)) leaves.add(name, QjXml::innerText(*child));
    }
    const QString written = QjXml::serialize(element.name(), leaves);
    mustParse(written);
    const auto reread = QjXml::parse(written);
    // Each leaf comes back as one element, in order, with its text folded.
    const auto back = reread.firstElement()->elements();
    if (back.size() != leaves.entries().size()) std::abort();
    for (std::size_t i = 0; i < back.size(); ++i) {
        const QString expected = std::get<QString>(leaves.entries()[i].value).simplified();
        if (QjXml::innerText(*back[i]) != expected) {
            std::fprintf(stderr, "leaf %s changed on the way back\n", qPrintable(leaves.entries()[i].name));
            std::abort();
        }
    }
    (void)OrderXmlDto::fromXml(element);
    (void)InvoiceXmlDto::fromXml(element);
    for (const QjXmlNode* child : element.elements()) visit(*child);
}

/// The legacy reply reader on the raw reply, XML or JSON: records, one
/// record and a save reply's number; each key looked up again without regard
/// to case.
void readReply(const QString& text) {
    try {
        for (const Json& record : MasterDataGatewayLegacy::_listOfMaps(text)) {
            for (auto it = record.begin(); it != record.end(); ++it) {
                if (MasterDataGatewayLegacy::_ci(record, it.key()) == nullptr) std::abort();
                const QByteArray upper = QByteArray::fromStdString(it.key()).toUpper();
                (void)MasterDataGatewayLegacy::_ci(record, std::string_view(upper.constData(), upper.size()));
            }
        }
    } catch (const std::exception&) {
    }
    try {
        (void)MasterDataGatewayLegacy::_singleMap(text);
    } catch (const std::exception&) {
    }
    (void)MaintenanceGatewayLegacy::_parseDataValue(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    readReply(text);
    try {
        const QjXmlNode document = QjXml::parse(text);
        if (const QjXmlNode* root = document.firstElement()) visit(*root);
    } catch (const QjXmlParseError&) {
    }
    return 0;
}
