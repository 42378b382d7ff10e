#pragma once

#include <QString>
#include <stdexcept>

namespace vyk {

/// A folder that is not safe to keep private files in.
class UnsafePrivateFolder : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Creates `folder` (parents included) readable only by its owner and checks
/// it: a link, a folder of another user or one open to group or others is
/// refused with UnsafePrivateFolder. Gives the folder's clean absolute path.
QString preparePrivateFolder(const QString& folder);

/// The per-user update folder ("update" in the user's cache folder).
QString defaultUpdateFolder();
/// The per-user folder of support bundles ("support" in the user's cache folder).
QString defaultSupportBundleFolder();

}  // namespace vyk
