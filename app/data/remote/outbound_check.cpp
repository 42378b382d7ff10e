/*
 * Keeps one process-wide check that request addresses are tested against, and recognises addresses
 * that point back at this machine.
 */
#include "data/remote/outbound_check.h"

#include <QHostAddress>

namespace vyk {

namespace {

OutboundCheck& installedOutboundCheck() {
    static OutboundCheck check;
    return check;
}

}  // namespace

void setOutboundCheck(OutboundCheck check) {
    installedOutboundCheck() = std::move(check);
}

bool outboundAllowed(const QUrl& url) {
    const OutboundCheck& check = installedOutboundCheck();
    return !check || check(url);
}

bool isThisComputer(const QUrl& url) {
    const QString host = url.host().toLower();
    if (host == u"localhost") return true;
    // Text that is no IP literal leaves the address null, so of host names only localhost passes.
    const QHostAddress address(host);
    // isLoopback covers all of 127.0.0.0/8 and ::1.
    return !address.isNull() && address.isLoopback();
}

}  // namespace vyk
