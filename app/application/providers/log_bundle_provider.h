#pragma once

#include <memory>

#include "application/container/cell.h"

namespace vyk {

class LogBundle;

/// The support log bundle over the log folder and the per-user support folder.
extern const Cell<std::shared_ptr<LogBundle>> logBundleProvider;

}  // namespace vyk
