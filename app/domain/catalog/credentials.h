#pragma once

#include <QString>

namespace vyk {

/// Sign-in input, held only for the sign-in call.
struct Credentials {
    QString domain{};  ///< the store's account domain
    QString userName{};
    QString password{};
};

}  // namespace vyk
