#pragma once

#include <QString>

namespace vyk {

/// A receipt template kept on the server.
struct InvoiceTemplateRecord {
    QString templateId{};
    QString templateType{};
    QString templateText{};  ///< the template document ("template" is a C++ keyword)
};

}  // namespace vyk
