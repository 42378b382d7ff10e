#pragma once

// Readable QString values in GoogleTest failure messages of the store tests.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* out) {
    *out << '"' << value.toStdString() << '"';
}
