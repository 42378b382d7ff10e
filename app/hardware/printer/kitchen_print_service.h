#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "hardware/printer/kitchen_ticket.h"
#include "hardware/printer/tcp_printer.h"

namespace vyk {

class AppLocalizations;
struct PosSettings;
struct KitchenPrinterConfig;
struct ProductPrinter;
struct SaleDocument;

/// How many printers or tickets printed, and a text per failure.
struct KitchenSendResult {
    int count = 0;
    QStringList failures;
};

/// Sends an order's dishes added or removed since the last kitchen print to
/// the kitchen printers, routed by product or directly to every enabled
/// printer of this terminal, and marks them sent on the order (saving the
/// order is the caller's).
///
/// A change counts as sent only when every printer it goes to has printed it.
/// Until then the service remembers, per order, line and printer, how much
/// that printer has printed, so a retry sends each printer only what it lacks.
class KitchenPrintService {
public:
    /// Routed tickets always go to this port of the printer's address.
    static constexpr int kRoutedPort = 9100;
    static constexpr int kMaxCopies = 9;

    static std::vector<KitchenChange> pendingChanges(const SaleDocument& document);
    /// The sum of the pending deltas; none without a document or a change.
    static std::optional<Decimal> pendingTotal(const SaleDocument* document);
    /// Marks the changes no active route takes as sent and returns their
    /// count; also marks, uncounted, the changes every routed printer has
    /// already printed (a printer that failed them is no longer routed).
    static int markUnroutedSent(SaleDocument& document, const std::vector<ProductPrinter>& rows);
    /// One ticket per routed printer, in first-seen order, holding what that
    /// printer has not printed yet.
    static std::vector<KitchenTicket> buildTickets(const SaleDocument& document,
                                                   const std::vector<ProductPrinter>& rows);
    /// Each ticket to its address on kRoutedPort, copies clamped to 1..9.
    static QCoro::Task<KitchenSendResult> sendAll(SaleDocument& document, std::vector<KitchenTicket> tickets,
                                                  int copies);
    /// One ticket per paper width to every enabled printer of the settings, at once.
    static QCoro::Task<KitchenSendResult> sendDirect(SaleDocument& document, const PosSettings& settings);
    static QCoro::Task<KitchenSendResult> sendDirect(SaleDocument& document, QList<KitchenPrinterConfig> printers);
    /// The ESC/POS bytes of one copy: raster, feed, buzzer, cut.
    static QByteArray renderTicket(const SaleDocument& document, const KitchenTicket& ticket,
                                   const AppLocalizations& l);
    /// The bytes `copies` times; unchanged for 1 or less.
    static QByteArray repeatTicket(const QByteArray& bytes, int copies);

    /// True for a literal address on loopback, a private range or link-local:
    /// the only places a routed ticket may go.
    static bool isLocalNetworkAddress(const QString& address);
    /// Forgets what each printer printed (tests).
    static void forgetPrinted();
    /// The routed connections' time-outs (tests shorten them).
    static void setRoutedTimeouts(TcpPrintTimeouts timeouts);
};

}  // namespace vyk
