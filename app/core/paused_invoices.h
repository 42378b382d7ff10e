#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "domain/date_time.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

namespace db {
class PosDatabase;
}
class InvoiceGateway;
class OrderRepository;
class SaleUploads;
struct SaleDocument;

/// The server's view of a paused invoice.
enum class PausedServerState { open, changed, unreachable };
enum class PausedDeleteOutcome { deleted, unsynced, changed, unreachable };

/// The rules for saving, checking and deleting paused invoices against the
/// terminal's records and the server's.
class PausedInvoices {
public:
    struct Parts {
        std::shared_ptr<db::PosDatabase> database;
        std::shared_ptr<OrderRepository> orders;
        std::shared_ptr<SaleUploads> uploads;
        /// Read when needed: may throw when no back end gives one.
        std::function<std::shared_ptr<InvoiceGateway>()> invoiceGateway;
        std::function<std::optional<PosIdentity>()> identity;
        std::chrono::milliseconds serverCheckLimit{10000};
        std::function<DateTime()> clock = &DateTime::now;
    };

    explicit PausedInvoices(Parts parts);

    /// Saves the document as paused and queues it, in one transaction; false
    /// when it was already settled on this terminal.
    bool persist(SaleDocument& document);
    bool isSettledOnDevice(const QString& documentId);
    void adoptStoredRemote(SaleDocument& document);
    bool isSynced(SaleDocument& document);
    QCoro::Task<PausedServerState> checkOnServer(SaleDocument& document);
    /// Drops the unsent invoice rows and the orders row, unless settled here.
    void dropLocal(const SaleDocument& document);
    QCoro::Task<PausedDeleteOutcome> remove(SaleDocument& document);

private:
    Parts _parts;
};

/// The cashier's text for a delete outcome.
QString pausedDeleteText(PausedDeleteOutcome outcome);

}  // namespace vyk
