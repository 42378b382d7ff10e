#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "data/local/member_point_nets.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// A member's points as shown at the counter.
struct MemberPoints {
    std::int64_t points = 0;
    bool serverKnown = false;  ///< a server balance stood behind the figure

    bool operator==(const MemberPoints&) const = default;
};

/// The server's balance of a member plus what this terminal has not uploaded
/// yet; answers from the last known balance while the server is out of reach.
class MemberPointsBook {
public:
    /// The member's balance on the server; none when signed out.
    using ServerPoints = std::function<QCoro::Task<std::optional<std::int64_t>>(QString customerId)>;

    MemberPointsBook(std::shared_ptr<db::PosDatabase> database, ServerPoints serverPoints);

    /// The member's points before the document (left out of the unsent sum);
    /// `afterPayment` also takes out what the document itself posted. A
    /// failure of the server question reaches the caller.
    QCoro::Task<MemberPoints> before(QString customerId, std::optional<QString> documentId = std::nullopt,
                                     bool afterPayment = false);

private:
    struct Known {
        LoyaltyQueueMark mark;
        std::int64_t points = 0;
    };

    std::shared_ptr<db::PosDatabase> _database;
    ServerPoints _serverPoints;
    std::shared_ptr<std::map<QString, Known>> _cache = std::make_shared<std::map<QString, Known>>();
};

}  // namespace vyk
