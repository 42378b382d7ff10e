#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/session.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/repository/order_repository.h"
#include "domain/shift/session_summary.h"
#include "domain/shift/work_session.h"

namespace vyk {

class OrderRepository;
class SaleUploads;
class WorkSessionRepository;
struct SaleDocument;

/// Opens and closes work shifts, locally and through the upload queue, and
/// answers the open shift and its documents. Reads everything when called.
class WorkSessionController {
public:
    struct Readers {
        std::function<std::optional<Session>()> session;
        std::function<std::shared_ptr<WorkSessionRepository>()> shifts;
        std::function<std::shared_ptr<OrderRepository>()> orders;
        std::function<std::shared_ptr<SaleUploads>()> uploads;
        std::function<DateTime()> clock = &DateTime::now;
    };

    explicit WorkSessionController(Readers readers);

    /// Opens a shift with the cash in the drawer. While the store already has
    /// an open shift, that one is answered and nothing is queued.
    WorkSession open(const Decimal& openingCash);
    /// Closes the shift with the counted cash; a shift that is not open
    /// queues nothing. True when it was closed.
    bool close(const WorkSession& shift, const Decimal& countedCash);
    std::optional<WorkSession> current();
    SessionSummary summary(const WorkSession& shift);
    /// One page of the documents behind the figures (see OrderRepository).
    SessionFiguresPage figuresPage(const WorkSession& shift, std::int64_t afterKey, int limit);
    std::vector<SaleDocument> ordersOf(const WorkSession& shift);
    std::vector<SaleDocument> depositOrdersOf(const WorkSession& shift);

private:
    Readers _readers;
};

/// Puts the shift id ("0" without one) and the cashier's name on a document
/// that has neither yet.
void stampWorkSession(SaleDocument& document, const std::optional<QString>& cashierName,
                      const std::optional<QString>& shiftId);

}  // namespace vyk
