#pragma once

#include <stdexcept>
#include <string>

namespace vyk {

/// A rule bundle (or one of its parts) whose JSON has a value of a clearly
/// wrong kind, such as "rules" that is not an array.
class RuleBundleFormatError : public std::runtime_error {
public:
    explicit RuleBundleFormatError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace vyk
