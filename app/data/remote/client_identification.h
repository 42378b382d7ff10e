#pragma once

#include <QByteArray>

namespace vyk {

/// The header that names this client on every request to our servers.
inline const QByteArray kClientHeaderName = QByteArrayLiteral("X-VYK-Client");

/// Sets the header's value. The application sets it from its version before
/// it builds its HTTP clients; until then (and in tests that never set it)
/// clients are built without the header.
void setClientIdentification(const QByteArray& value);
/// The value set last; empty when none was.
QByteArray clientIdentification();

}  // namespace vyk
