/*
 * Hands the log bundle two callables for its folders instead of fixed paths, so building the cell
 * looks up neither folder itself.
 */
#include "application/providers/log_bundle_provider.h"

#include "core/log_bundle.h"
#include "core/log_directory.h"
#include "data/files/private_folder.h"

namespace vyk {

const Cell<std::shared_ptr<LogBundle>> logBundleProvider("logBundleProvider", [](const Ref&) {
    return std::make_shared<LogBundle>([] { return defaultLogDirectory(); },
                                       [] { return defaultSupportBundleFolder(); });
});

}  // namespace vyk
