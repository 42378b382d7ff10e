#pragma once

#include <QString>

namespace vyk {

/// The screen a guard was called from, as far as guards need it: whether it
/// is still shown, and a snack bar (a short text bar that closes by itself).
/// Screens implement it; nothing below the screens knows a widget.
class GuardHost {
public:
    virtual ~GuardHost() = default;

    virtual bool isShown() const = 0;
    virtual void showSnackBar(const QString& text) = 0;
};

}  // namespace vyk
