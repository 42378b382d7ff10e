#pragma once

#include <QString>
#include <stdexcept>

namespace vyk {

/// Raised for an id that cannot stand as one path segment: empty, "." or "..".
class UnsafePathSegment : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The one way to put an id into a request path: the text percent-encoded as a
/// single segment (only letters, digits and "-._~" stay as they are, so "/",
/// "?", "#", "%" and ":" cannot change the address). Throws UnsafePathSegment
/// for "", "." and "..", which would name another resource.
/// Example: "customers/" + pathSegment(id) + "/balance".
QString pathSegment(const QString& id);

}  // namespace vyk
