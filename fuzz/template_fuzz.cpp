// libFuzzer target of the receipt template reader: any text gives a template
// or the format error, never a crash; a template, completed, writes XML that
// reads back to the same template.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "core/template_bill.h"

using namespace vyk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const TemplateBill bill = TemplateBill::parse(text).normalized();
        const TemplateBill back = TemplateBill::parse(bill.toXml()).normalized();
        if (back != bill) std::abort();
        (void)bill.lines();
        (void)bill.isVisible(QStringLiteral("StoreName"));
    } catch (const TemplateFormatError&) {
    }
    return 0;
}
