#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include "domain/date_time.h"
#include "domain/json_fwd.h"
#include "domain/sale/sale_document.h"
#include "lan/lan_peer_policy.h"
#include "lan/lan_save_body.h"

namespace vyk {

class LocalTableOrderStore;

/// One request to the order server, as it arrived.
struct LanRequest {
    QByteArray method;
    /// The path as sent (still percent-encoded), without the query.
    QByteArray path;
    QList<std::pair<QString, QString>> query;
    QHostAddress peer;
    QByteArray body;
};

struct LanReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType;
};

/// Answers the order server's routes from the serving terminal's own store,
/// for its own account and store only. Synchronous: the store's check, code
/// and write of one request run without a pause, so requests never interleave.
class LanRouter {
public:
    static constexpr qsizetype kBodyLimit = 2 * 1024 * 1024;

    LanRouter(std::shared_ptr<LocalTableOrderStore> store, LanPeerPolicy policy,
              std::function<DateTime()> clock = &DateTime::now);

    /// The reply; never throws. `posToken` numbers the codes drawn. `saveBody`
    /// is the body of a save read beforehand (readSaveBody), if it was; the
    /// route takes its order (moved out, not copied).
    LanReply route(const LanRequest& request, std::int64_t posToken, LanSaveBody* saveBody = nullptr) const;
    /// Whether `request` is a save whose body readSaveBody can read ahead.
    static bool isSave(const LanRequest& request);
    /// Reads a save's body; touches nothing else, so any thread may run it.
    /// Never throws: an unreadable body is kept in the result.
    static LanSaveBody readSaveBody(const LanRequest& request);
    bool allows(const QHostAddress& peer) const { return _policy.allows(peer); }

private:
    LanReply handle(const LanRequest& request, std::int64_t posToken, LanSaveBody* saveBody) const;
    LanReply openOrders() const;
    LanReply save(const LanRequest& request, std::int64_t posToken, LanSaveBody* saveBody) const;
    LanReply payPart(const LanRequest& request, std::int64_t posToken) const;
    LanReply join(const LanRequest& request, std::int64_t posToken) const;
    LanReply split(const LanRequest& request, std::int64_t posToken) const;
    static Json bodyOf(const LanRequest& request);
    static Json storedReply(const SaleDocument& stored, bool finalized);

    std::shared_ptr<LocalTableOrderStore> _store;
    LanPeerPolicy _policy;
    std::function<DateTime()> _clock;
};

}  // namespace vyk
