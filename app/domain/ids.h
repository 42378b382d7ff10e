#pragma once

#include <cstdint>

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

/// A new local id: prefix (the account number, or ""), the milliseconds since
/// 2011-11-11 local midnight, then a two-digit random suffix 01…99.
QString genNextId(const QString& prefix);

/// Milliseconds since 2011-11-11 00:00 local time, strictly increasing within
/// the process even when the wall clock goes back. Safe from any thread.
std::int64_t _msSince2011();

/// An id read from JSON: null → "", text unchanged (not trimmed), anything
/// else in its JSON text form (123 → "123").
QString asId(const Json& value);

}  // namespace vyk
