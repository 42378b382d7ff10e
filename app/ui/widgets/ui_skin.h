#pragma once

#include <QString>

namespace vyk {

/// The keypad looks of the counter lock's PIN pad and the payment keypads;
/// they use `v1`.
enum class UiSkin { v1 };

/// "UiSkin." and the value's name.
inline QString toString(UiSkin skin) {
    switch (skin) {
    case UiSkin::v1:
        break;
    }
    return QStringLiteral("UiSkin.v1");
}

}  // namespace vyk
