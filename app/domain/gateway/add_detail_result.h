#pragma once

namespace vyk {

/// Returned when a product was added to a sale.
enum class AddDetailResult { ok };

}  // namespace vyk
