#pragma once

// The network between the restaurant day's client and its serving terminal
// (the relay the client reaches it through), cut when the client's moments
// ask. The test's word back to the client is a file in its profile folder:
//   - "down": the next save on its way to the server (a ticket's marks) is
//     held, then the network is cut for over a minute; "downarmed" says the
//     hold is set, "cut" that the network is down, and goes when it is back;
//   - "failcancel", "sentback", "downsend": the network is cut at once for a
//     few seconds ("cut").
#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>

#include "support/lan_reply_relay.h"

namespace vyk::test {

class NetworkCuts {
public:
    static constexpr std::chrono::milliseconds kDownFor{65000};
    static constexpr std::chrono::milliseconds kBlipFor{3000};

    /// The client began the moment `moment`.
    void asked(LanReplyRelay& relay, const QString& folder, const QString& moment, qint64 now) {
        if (busy(relay)) return;
        if (moment == QLatin1String("down")) {
            relay.holdRequestsTo("/qj/orders/save");
            _armedAt = now;
            touch(folder, "downarmed");
        } else if (moment == QLatin1String("failcancel") || moment == QLatin1String("sentback") ||
                   moment == QLatin1String("downsend")) {
            relay.cut(kBlipFor);
            ++blips;
            _cutTold = true;
            touch(folder, "cut");
        }
    }

    /// Each turn of the day: cuts the network once the held save arrived
    /// (or the client sent none for a while), and says when it is back.
    void tick(LanReplyRelay& relay, const QString& folder, qint64 now) {
        if (_armedAt >= 0 && (relay.held() > 0 || now - _armedAt > 10000)) {
            relay.cut(kDownFor);
            ++downs;
            _armedAt = -1;
            _cutTold = true;
            touch(folder, "cut");
            QFile::remove(QDir(folder).filePath(QStringLiteral("downarmed")));
        }
        if (_cutTold && !relay.isCut()) {
            _cutTold = false;
            QFile::remove(QDir(folder).filePath(QStringLiteral("cut")));
        }
    }

    /// A cut is being set up, on, or not yet told over: the client is not
    /// killed meanwhile (a new start could not reach its tables).
    bool busy(const LanReplyRelay& relay) const { return _armedAt >= 0 || _cutTold || relay.isCut(); }

    int downs = 0;  ///< the network down for over a minute
    int blips = 0;  ///< cut for a few seconds

private:
    static void touch(const QString& folder, const char* name) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
    }

    qint64 _armedAt = -1;
    bool _cutTold = false;
};

}  // namespace vyk::test
