#pragma once

struct sqlite3;

namespace vyk::db {

/// The SQL name of the Unicode lower-case function: SQLite's own lower()
/// folds ASCII only, so "Đặng" would never match "đặng".
inline constexpr const char* kUnicodeLowerFunction = "vyk_lower";

/// Registers `vyk_lower(text)` on the connection (deterministic, so it may
/// appear in indexes). NULL stays NULL; other values are read as text.
void registerUnicodeLower(sqlite3* connection);

}  // namespace vyk::db
