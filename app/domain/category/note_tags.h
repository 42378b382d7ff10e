#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace vyk {

/// The tags of a product note: the pieces between commas and line breaks,
/// trimmed, empty ones dropped, in order (duplicates stay).
QStringList parseNoteTags(const std::optional<QString>& note);

}  // namespace vyk
