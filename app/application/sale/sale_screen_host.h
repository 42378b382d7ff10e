#pragma once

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
};

}  // namespace vyk
