#pragma once

#include <stdexcept>

namespace vyk {

/// A product picture larger than the download cap: not kept, and not a sign
/// that the product has no picture (a cached copy stays).
class ProductPictureTooLarge : public std::runtime_error {
public:
    ProductPictureTooLarge() : std::runtime_error("product picture over the size cap") {}
};

}  // namespace vyk
