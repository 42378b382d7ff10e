#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace vyk {

enum class SyncStage { products, customers, others, done };

/// Progress of a master-data download as the user sees it.
struct SyncProgress {
    /// Page sizes of the two paged downloads.
    static constexpr std::int64_t kProductPageSize = 500;
    static constexpr std::int64_t kCustomerPageSize = 2000;

    SyncStage stage = SyncStage::done;
    std::int64_t done = 0;   ///< items received so far
    std::int64_t total = 0;  ///< items expected; 0 when unknown
    bool running = false;
    std::int64_t pageSize = 0;       ///< 500 for products, 2000 for customers, else 0
    std::optional<QString> error{};  ///< the failure that ended the download

    /// Nothing running.
    static const SyncProgress& idle();

    /// done / total clamped to 0..1; nullopt when the total is unknown.
    std::optional<double> fraction() const;
};

}  // namespace vyk
