// libFuzzer target of the receipt template reader: any text gives a template
// or the format error, never a crash. The writer folds runs of white space,
// so the check is on the written form: written once, it reads back to a
// template that writes the very same text and equals what that text reads.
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
        const QString written = bill.toXml();
        const TemplateBill back = TemplateBill::parse(written).normalized();
        if (back.toXml() != written) std::abort();
        if (TemplateBill::parse(written).normalized() != back) std::abort();
        (void)bill.lines();
        (void)bill.isVisible(QStringLiteral("StoreName"));
    } catch (const TemplateFormatError&) {
    }
    return 0;
}
