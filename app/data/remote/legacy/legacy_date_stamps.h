#pragma once

// The compact date stamps of the legacy service's query parameters.
#include <QString>

namespace vyk {

class DateTime;

/// Year, month and day run together from the value's own calendar fields
/// ("20240305"); the year is not filled with zeros.
QString _yyyymmdd(const DateTime& value);
/// The same followed by hour, minute and second ("20240305142501").
QString _yyyymmddhhmmss(const DateTime& value);

}  // namespace vyk
