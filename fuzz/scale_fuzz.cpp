// libFuzzer target of the weighing-scale label reader: any text gives a label
// or nothing; a label's item code is five digits, and it resolves only to a
// product with exactly that code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "domain/barcode/scale_barcode.h"

using namespace vyk;

namespace {

std::vector<Product> scaleFuzzProducts() {
    std::vector<Product> products;
    for (const char* code : {"00123", "123", "45678", "", "99999"}) {
        Product product;
        product.productId = QStringLiteral("P") + QString::fromLatin1(code);
        product.productCode = QString::fromLatin1(code);
        products.push_back(product);
    }
    return products;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<Product> products = scaleFuzzProducts();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<ScaleBarcode> label = ScaleBarcode::parse(text);
    if (label) {
        if (label->itemCode.size() != 5) std::abort();
        for (QChar c : label->itemCode)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) std::abort();
        if (label->price.has_value() == label->weight.has_value()) std::abort();
    }
    const std::optional<ScaleHit> hit = ScaleBarcode::resolve(text, products);
    if (hit && (!label || hit->product.productCode != label->itemCode)) std::abort();
    return 0;
}
