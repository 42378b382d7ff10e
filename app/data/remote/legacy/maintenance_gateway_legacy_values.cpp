// The pieces of the legacy maintenance documents and replies that need no
// network: CDATA sections and the number a save reply carries.
#include <vector>

#include "data/remote/legacy/maintenance_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {

QString MaintenanceGatewayLegacy::_cdata(const QString& value) {
    // "]]>" would end the section early: split it over two sections.
    QString safe = value;
    safe.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + safe + QStringLiteral("]]>");
}

std::optional<Decimal> MaintenanceGatewayLegacy::_parseDataValue(const QString& reply) {
    const QString trimmed = reply.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (!trimmed.startsWith(QLatin1Char('<'))) {
        QString plain = trimmed;
        plain.remove(QLatin1Char('"'));
        return Decimal::tryParse(plain.trimmed());
    }
    try {
        const QjXmlNode document = QjXml::parse(trimmed);
        const QjXmlNode* root = document.firstElement();
        if (!root) return std::nullopt;
        std::vector<const QjXmlNode*> lower;
        std::vector<const QjXmlNode*> upper;
        std::vector<const QjXmlNode*> pending{root};
        while (!pending.empty()) {  // document order: children pushed in reverse
            const QjXmlNode* node = pending.back();
            pending.pop_back();
            if (node->name() == QLatin1String("dataValue")) lower.push_back(node);
            if (node->name() == QLatin1String("DataValue")) upper.push_back(node);
            const std::vector<const QjXmlNode*> children = node->elements();
            for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
        }
        const QjXmlNode* found = !lower.empty() ? lower.front() : !upper.empty() ? upper.front() : nullptr;
        return Decimal::tryParse(QjXml::innerText(found ? *found : *root).trimmed());
    } catch (...) {
        log::warn(QStringLiteral("http"), QStringLiteral("maintenance value lookup failed"),
                  exceptionText(std::current_exception()));
        return std::nullopt;
    }
}

}  // namespace vyk
