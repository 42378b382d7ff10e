#pragma once

#include <QUrl>
#include <functional>

namespace vyk {

/// Decides, before anything is sent or looked up, whether a request may
/// leave for an address. The application sets none: it goes where its
/// configuration says. The test main sets one that allows this computer
/// only, so no test reaches an outside host, whatever defaults a container
/// starts with.
using OutboundCheck = std::function<bool(const QUrl& url)>;

/// Replaces the check; an empty one allows everything. Set it before the
/// first request (it is read on the UI thread only).
void setOutboundCheck(OutboundCheck check);

/// True when no check is set or the check allows `url`.
bool outboundAllowed(const QUrl& url);

/// Whether `url` names this computer: "localhost", 127.0.0.0/8 or ::1.
bool isThisComputer(const QUrl& url);

}  // namespace vyk
