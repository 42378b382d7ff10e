#pragma once

#include <stdexcept>
#include <string>

namespace vyk {

/// A wait for an operation ran out of time (not a transport time-out of the
/// HTTP client, which is an HttpError of its own kind).
class OperationTimeout : public std::runtime_error {
public:
    explicit OperationTimeout(const std::string& what = "operation timed out") : std::runtime_error(what) {}
};

}  // namespace vyk
