#pragma once

#include <QString>

namespace vyk {

/// Who a server call is made for: the signed-in account, store location and
/// terminal.
struct PosIdentity {
    QString accountId{};
    QString accountNo{};
    QString locationId{};
    QString deviceName{};  ///< the terminal's name
};

}  // namespace vyk
