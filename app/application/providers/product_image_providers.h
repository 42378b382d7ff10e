#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "application/container/async_cell.h"
#include "application/container/cell.h"

namespace vyk {

class ProductImagePrefetcher;
class ProviderContainer;

/// Resolves the picture cache's root folder, or nothing when there is none.
using ProductImageRootResolver = std::function<QCoro::Task<std::optional<QString>>()>;

/// "product_images" in the application-support folder.
extern const Cell<ProductImageRootResolver> productImageRootProvider;
/// The signed-in account's prefetcher (its store is then the current one),
/// or null without an account, an image gateway or a root folder.
extern const AsyncCell<std::shared_ptr<ProductImagePrefetcher>> productImagePrefetcherProvider;

/// Starts a picture prefetch of the signed-in account without waiting for it;
/// `force` ignores the wait since the last run. Failures are only logged.
void startProductImagePrefetch(ProviderContainer& container, bool force);

}  // namespace vyk
