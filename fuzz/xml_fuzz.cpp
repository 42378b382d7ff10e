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

// Runs every reader on every element, and gathers each element's leaf
// children to be written back in one document.
void visit(const QjXmlNode& element, QjXmlPairs& written) {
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
    (void)OrderXmlDto::fromXml(element);
    (void)InvoiceXmlDto::fromXml(element);
    written.emplace_back(element.name(), std::move(leaves));
    for (const QjXmlNode* child : element.elements()) visit(*child, written);
}

// What the writer makes must read back, each leaf as one element in order
// with its text folded.
void checkWrittenBack(const QjXmlPairs& written) {
    const QString text = QjXml::serialize(QStringLiteral("Back"), QjXmlMap().add(QStringLiteral("E"), written));
    mustParse(text);
    const QjXmlNode reread = QjXml::parse(text);
    const auto elements = QjXml::child(*reread.firstElement(), QStringLiteral("E"))->elements();
    if (elements.size() != written.size()) std::abort();
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto& entries = written[i].second.entries();
        const auto back = elements[i]->elements();
        if (back.size() != entries.size()) std::abort();
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (QjXml::innerText(*back[k]) != std::get<QString>(entries[k].value).simplified()) {
                std::fprintf(stderr, "leaf %s changed on the way back\n", qPrintable(entries[k].name));
                std::abort();
            }
        }
    }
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
        if (const QjXmlNode* root = document.firstElement()) {
            QjXmlPairs written;
            visit(*root, written);
            checkWrittenBack(written);
        }
    } catch (const QjXmlParseError&) {
    }
    return 0;
}
