#pragma once

#include <memory>

#include "application/sale/sale_screen_kind.h"
#include "core/guard_host.h"

class QObject;

namespace vyk {

/// The sale screen (or cart panel) a pay step was started from: the guard
/// host's "still shown" and snack bar, plus the object that dialogs open
/// over. The anchor is a plain QObject so this layer stays free of widgets;
/// the dialog code finds its window from it.
class SaleScreenHost : public GuardHost {
public:
    virtual QObject* dialogAnchor() = 0;
    /// Which sale screen this is: its services come from that kind's row of
    /// the binding table.
    virtual SaleScreenKind screenKind() const = 0;

    /// Expires when the host is destroyed: a flow that outlives its screen
    /// checks it before it touches the host again.
    std::weak_ptr<const void> lifeToken() const { return _life; }

private:
    std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

/// The host still exists and is shown.
inline bool isHostMounted(const std::weak_ptr<const void>& life, const SaleScreenHost& host) {
    return !life.expired() && host.isShown();
}

}  // namespace vyk
