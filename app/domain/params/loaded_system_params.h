#pragma once

#include <QString>

#include "domain/params/system_params.h"

namespace vyk {

/// Where loaded store parameters came from.
enum class SystemParamsSource {
    server,    ///< the server's answer for `locationId`
    cache,     ///< the copy stored after an earlier answer for `locationId`
    defaults,  ///< neither: signed out, or nothing usable stored
};

/// Store parameters with their origin, so a caller can tell what the server
/// gave for the current store from a stored copy or the defaults.
struct LoadedSystemParams {
    SystemParams params{};
    SystemParamsSource source = SystemParamsSource::defaults;
    QString locationId{};  ///< the store they were loaded for ("" signed out)

    bool fromServer() const { return source == SystemParamsSource::server; }
};

}  // namespace vyk
