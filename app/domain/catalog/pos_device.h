#pragma once

#include <QString>

namespace vyk {

/// What a terminal reports when it registers.
struct PosDevice {
    QString posSerial{};
    QString posName{};
    QString posType{};
};

}  // namespace vyk
