#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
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

/// Where a routed ticket goes.
struct KitchenEndpoint {
    QString host;
    int port = 0;
};

/// One ticket a kitchen printer took, as sent.
struct KitchenTicketPrinted {
    QString printerName;
    /// "host:port" of a network printer; empty for the system spooler.
    QString destination;
    QByteArray bytes;  ///< every copy, as written to the printer
    std::vector<KitchenChange> changes;
};

/// Sends an order's dishes added or removed since the last kitchen print to
/// the kitchen printers, routed by product or directly to every enabled
/// printer of this terminal, and marks them sent on the order (saving the
/// order is the caller's).
///
/// A change counts as sent only when every printer it goes to has printed it.
/// Until then the line keeps, per printer, how much that printer has printed
/// (`SaleLine::kitchenPrinted`), so a retry sends each printer only what it
/// lacks, whichever terminal sends it and after a restart.
class KitchenPrintService {
public:
    /// Routed tickets go to this port of an address that names none.
    static constexpr int kRoutedPort = 9100;
    static constexpr int kMaxCopies = 9;
    /// The lowest port a route's address may name.
    static constexpr int kLowestRoutedPort = 1024;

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
    /// Each ticket to its route's address (kRoutedPort unless the address
    /// names a port), copies clamped to 1..9.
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
    /// A route's address with an optional port: "192.168.1.40",
    /// "192.168.1.40:9101", "fe80::1", "[fe80::1]:9101"; a bare address means
    /// kRoutedPort. None for an address that is not a literal on the local
    /// network or a port outside kLowestRoutedPort..65535.
    static std::optional<KitchenEndpoint> routedEndpoint(const QString& address);
    /// Told of every ticket a printer took (a print journal; empty for none).
    static void setPrintedListener(std::function<void(const KitchenTicketPrinted&)> listener);
    /// The routed connections' time-outs (tests shorten them).
    static void setRoutedTimeouts(TcpPrintTimeouts timeouts);
};

}  // namespace vyk
