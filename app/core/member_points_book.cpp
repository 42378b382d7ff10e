/*
 * Works out a member's points from the server's balance, or the last one cached, plus the net of
 * what is still unsent.
 */
#include "core/member_points_book.h"

#include "data/local/pos_database.h"

namespace vyk {

MemberPointsBook::MemberPointsBook(std::shared_ptr<db::PosDatabase> database, ServerPoints serverPoints)
    : _database(std::move(database)), _serverPoints(std::move(serverPoints)) {}

QCoro::Task<MemberPoints> MemberPointsBook::before(QString customerId, std::optional<QString> documentId,
                                                   bool afterPayment) {
    customerId = customerId.trimmed();
    if (customerId.isEmpty()) co_return MemberPoints{};
    // Held across the wait: the book may be rebuilt meanwhile.
    auto database = _database;
    auto cache = _cache;
    const auto server = co_await _serverPoints(customerId);
    MemberPointNets nets(*database);
    // Stores the queue mark beside the balance, so a later answer from the cache can tell the
    // unsent sum which queue state the balance belongs to.
    if (server) (*cache)[customerId] = Known{nets.loyaltyQueueMark(customerId), *server};
    const auto known = cache->find(customerId);
    if (known == cache->end()) co_return MemberPoints{};
    std::int64_t points = known->second.points;
    // With a server balance of 120 and 20 points posted by this document, the result starts from
    // 100; a document that posted nothing changes nothing.
    if (server && afterPayment && documentId && !documentId->isEmpty()) {
        points -= nets.postedLoyaltyNet(*documentId).value_or(0);
    }
    points += nets.unsentLoyaltyNet(customerId, documentId,
                                    server ? std::nullopt : std::optional<LoyaltyQueueMark>(known->second.mark));
    co_return MemberPoints{points, server.has_value()};
}

}  // namespace vyk
