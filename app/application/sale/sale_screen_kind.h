#pragma once

#include <QString>

namespace vyk {

/// The three kinds of sale screen: normal ("/pos/normal"), tile ("/pos")
/// and restaurant ("/restaurant").
enum class SaleScreenKind { normal, tile, restaurant };

inline constexpr SaleScreenKind kSaleScreenKinds[] = {SaleScreenKind::normal, SaleScreenKind::tile,
                                                      SaleScreenKind::restaurant};

QString saleScreenKindName(SaleScreenKind kind);

}  // namespace vyk
