#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "domain/json_fwd.h"
#include "domain/table_order/table_order_store.h"
#include "lan/lan_server_info.h"

namespace vyk {

class HttpBody;
class LanHttpClient;
struct HttpRequest;
struct HttpResponse;

namespace db {
class PosDatabase;
}

/// One object of the server's open-orders reply.
struct LanOpenOrder {
    QString tableId;
    bool reserved = false;
    bool printed = false;
    OpenTableSummary summary;
};

using LanOpenOrders = std::shared_ptr<const std::vector<LanOpenOrder>>;

/// A client terminal's table orders: every operation goes to the serving
/// terminal's order server. The client never checks versions, draws codes or
/// queues uploads; it adopts what the server replies. Its HTTP client
/// (LanHttpClient) keeps its connections to the server open between requests
/// and has no interceptors, so no credential ever reaches a peer.
class LanTableOrderStore : public TableOrderStore {
public:
    struct Options {
        QString host;
        quint16 port = kLanServerPort;
        std::chrono::milliseconds pollInterval{3000};
        std::chrono::milliseconds connectTimeout{3000};
        std::chrono::milliseconds receiveTimeout{5000};
        /// A payment, join or split that got no answer at all may have been
        /// stored: it is sent again as it was, with the id drawn for it (the
        /// server answers a repeat of that id as it answered the first), at
        /// most this many times, this far apart.
        int unansweredRepeats = 3;
        std::chrono::milliseconds repeatPause{1000};
    };

    LanTableOrderStore(std::shared_ptr<db::PosDatabase> database, Options options);
    ~LanTableOrderStore() override;

    QCoro::Task<std::optional<SaleDocument>> findOpenByTable(QString tableId) override;
    QCoro::Task<SaleDocument> saveOpen(SaleDocument order) override;
    QCoro::Task<SaleDocument> finalizePaid(SaleDocument order) override;
    QCoro::Task<PaidPart> finalizePart(SaleDocument paid, SaleDocument rest) override;
    QCoro::Task<SaleDocument> saveJoined(SaleDocument order, QString sourceId, std::int64_t sourceVersion) override;
    QCoro::Task<SplitOrders> saveSplit(SaleDocument moved, SaleDocument rest) override;
    QCoro::Task<void> remove(QString orderId, std::optional<std::int64_t> version = std::nullopt) override;

    Observable<std::set<QString>> occupiedTables() override;
    Observable<std::set<QString>> reservedTables() override;
    Observable<std::set<QString>> printedTables() override;
    Observable<std::map<QString, OpenTableSummary>> openTableSummaries() override;

    /// The open orders, polled once per interval for every listener; empty
    /// while the server cannot be reached or answers badly.
    Observable<LanOpenOrders> openOrders() const;

    /// One object of the open-orders reply read as a summary.
    static OpenTableSummary summaryFromLanJson(const Json& object);

    /// The shared polling state (internal).
    struct Poll;

private:
    QCoro::Task<HttpResponse> reach(HttpRequest request);
    QCoro::Task<SaleDocument> save(SaleDocument order, bool finalized);
    /// Posts a JSON body; gives the reply (null when it is not JSON) or
    /// raises the server's refusal as the store's errors.
    QCoro::Task<Json> post(QString path, HttpBody body, Decimal loanAmount);
    /// post() of a write the server recognises when it comes again: sent
    /// again while it gets no answer (Options::unansweredRepeats).
    QCoro::Task<Json> postUntilAnswered(QString path, HttpBody body, Decimal loanAmount);
    void writePaidCopy(const SaleDocument& order);

    std::shared_ptr<db::PosDatabase> _database;
    Options _options;
    std::shared_ptr<LanHttpClient> _http;
    std::shared_ptr<Poll> _poll;
};

}  // namespace vyk
