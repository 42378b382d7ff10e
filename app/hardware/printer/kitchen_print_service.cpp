/*
 * Works out what the kitchen has not yet been told about an order, prints it, and records on the
 * order what each printer took. The differences between ordered and printed quantities become
 * changes; these go either to printers routed by product (buildTickets, then sendAll, one after
 * another) or to this terminal's own printers (sendDirect, all at once). Both ways render the slip
 * as a raster image, remember each success per printer, and mark a line sent only when no printer
 * still lacks it. That memory lives in the document, keyed by printer address where there is one,
 * so a retry reaches just the printers that failed.
 */
#include "hardware/printer/kitchen_print_service.h"

#include <QDateTime>
#include <QHostAddress>
#include <algorithm>
#include <map>
#include <set>

#include "core/app_log.h"
#include "core/kitchen_printer_config.h"
#include "core/pos_settings.h"
#include "domain/catalog/product_printer.h"
#include "domain/sale/kitchen_printed.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/escpos_builder.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/kitchen_ticket_widget.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/tcp_printer.h"
#include "hardware/printer/thermal_raster.h"
#include "l10n/app_localizations.h"
#include "domain/log.h"

namespace vyk {

namespace {


// One set of timeouts for the process, handed out by reference so that setRoutedTimeouts can
// replace it. Only sendAll reads it; direct printers run with the defaults of sendTo.
TcpPrintTimeouts& routedTimeouts() {
    static TcpPrintTimeouts timeouts;
    return timeouts;
}

std::function<void(const KitchenTicketPrinted&)>& printedListener() {
    static std::function<void(const KitchenTicketPrinted&)> listener;
    return listener;
}

// Called after a successful send only. `changes` holds the parts this printer lacked, not the
// whole pending change, and `destination` is empty for a spooler printer.
void tellPrinted(const QString& printerName, const QString& destination, const QByteArray& bytes,
                 const std::vector<KitchenChange>& changes) {
    if (printedListener()) printedListener()({printerName, destination, bytes, changes});
}

// Identifies a line across tickets. Lines without an id fall back to the product, so two such
// lines of one product count as the same.
QString changeKey(const KitchenChange& change) {
    return change.line.id.isEmpty() ? change.line.productId : change.line.id;
}

/// The line of the document the change is about: on the order, or among
/// its kitchen cancellations for a removed one.
SaleLine* lineOf(SaleDocument& document, const KitchenChange& change) {
    // The result points into the chosen list, so it must not be kept once that list changes, as
    // when markSent erases from it.
    auto& lines = change.removed ? document.kitchenCancelled : document.details;
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const SaleLine& line) { return line.id == change.line.id; });
    return it == lines.end() ? nullptr : &*it;
}

const SaleLine* lineOf(const SaleDocument& document, const KitchenChange& change) {
    // The cast only shares the lookup: it writes nothing, and the result goes out as const again.
    return lineOf(const_cast<SaleDocument&>(document), change);
}

/// The quantity the kitchen should hold once the change is printed.
Decimal targetOf(const KitchenChange& change) {
    // Zero for a removed line makes its difference negative: a printer holding 3 gets 0 - 3 = -3.
    return change.removed ? Decimal(0) : change.line.quantity;
}

/// How much `printer` has printed of the change's line: what the line keeps
/// for that printer while its change is half delivered, else its mark.
Decimal printedBy(const SaleDocument& document, const KitchenChange& change, const QString& printer) {
    const SaleLine* line = lineOf(document, change);
    // If the line is no longer in the document, the copy carried by the change answers instead.
    const SaleLine& read = line ? *line : change.line;
    return printerHolds(read.kitchenPrinted, printer, read.printedQuantity);
}

/// The part of the change that `printer` still lacks; none when it has it all.
std::optional<KitchenChange> lackingFor(const SaleDocument& document, const KitchenChange& change,
                                        const QString& printer) {
    // Computed per printer rather than taken from the change. With quantity 5 and a mark of 2, a
    // printer that already took the change holds 5 and lacks nothing, while one that failed holds
    // 2 and gets 3.
    const Decimal delta = targetOf(change) - printedBy(document, change, printer);
    if (delta.isZero()) return std::nullopt;
    KitchenChange part = change;
    part.delta = delta;
    return part;
}

/// Kept on the line itself, so whoever sends the order next (this terminal
/// after a restart, the other terminal, the table a split took it to) sends
/// that printer only what it lacks.
void rememberPrinted(SaleDocument& document, const KitchenChange& change, const QString& printer) {
    // Stores the quantity reached, not the amount printed: after 3 more on top of 2 the entry is
    // "5", so the next comparison with 5 gives zero.
    if (SaleLine* line = lineOf(document, change)) line->kitchenPrinted.insert(printer, targetOf(change).toString());
}

/// Marks the change's line sent on the document: every printer has it.
void markSent(SaleDocument& document, const KitchenChange& change) {
    if (change.removed) {
        auto& cancelled = document.kitchenCancelled;
        // The cancelled entry goes as a whole; while it stays and a printer holds some of it,
        // pendingChanges keeps reporting it.
        auto it = std::find_if(cancelled.begin(), cancelled.end(),
                               [&](const SaleLine& line) { return line.id == change.line.id; });
        if (it != cancelled.end()) cancelled.erase(it);
    } else if (SaleLine* line = lineOf(document, change)) {
        // With the mark equal to the quantity the line is no longer pending. The per-printer
        // entries must go too, since they would otherwise outrank the new mark.
        line->printedQuantity = line->quantity;
        line->kitchenPrinted.clear();
    }
}

/// A network printer's key in the memory: its address, so the printer this
/// terminal's settings name and the one the store's routes name, when they
/// are one machine, share what it printed.
QString addressKey(const QString& host, int port) {
    QHostAddress parsed;
    const QString text = host.trimmed();
    return QStringLiteral("tcp:") + (parsed.setAddress(text) ? parsed.toString() : text.toLower()) + u':' +
           QString::number(port);
}

/// The memory key of a routed printer: its address, or its id when it has
/// none a ticket can go to.
QString routedKey(const std::optional<QString>& ipAddress, const QString& printerId) {
    // Building, marking and sending must all get the key from here: with differing keys a printed
    // part would look unprinted and go out again.
    const std::optional<KitchenEndpoint> endpoint = KitchenPrintService::routedEndpoint(ipAddress.value_or(QString()));
    return endpoint ? addressKey(endpoint->host, endpoint->port) : printerId;
}

/// The memory key of one of this terminal's printers.
QString directKey(const KitchenPrinterConfig& printer, qsizetype index) {
    if (printer.transport == PrinterTransport::tcp && !printer.host.trimmed().isEmpty())
        return addressKey(printer.host, printer.port);
    // A printer without an id is known by its place in the full list, disabled ones included: the
    // third one is "direct:2".
    return QStringLiteral("direct:") + (printer.id.isEmpty() ? QString::number(index) : printer.id);
}

// The single test of routing, shared by buildTickets and markUnroutedSent so that they agree on
// which lines have a printer.
bool printerTakesLine(const ProductPrinter& row, const SaleLine& line) {
    return row.productId == line.productId && row.dispStatus == QLatin1String("1");
}

QString ticketTime() {
    // Case matters in the format: mm is minutes, MM the month.
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm dd/MM"));
}

QString pickTicketText(const AppLocalizations& l, const char* vi, const char* en, const char* fr) {
    return l.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
}

/// One direct printer's send; the failure text, or none when it printed.
QCoro::Task<std::optional<QString>> sendToDirectPrinter(QByteArray bytes, PrinterTarget target, QString displayName,
                                                        const AppLocalizations* l) {
    // Failures come back as a value so that one printer's error does not end the collecting loop
    // in sendDirect. The parameters are copies because the task outlives the loop pass that
    // started it; `l` must be non-null and outlive the task.
    try {
        co_await EscPosOutput::sendTo(
            std::move(bytes), std::move(target), l,
            pickTicketText(*l, "Chưa chọn máy in bếp trong Cài đặt in.", "No kitchen printer selected in Print settings.",
                 "Aucune imprimante de cuisine sélectionnée dans Paramètres d’impression."),
            pickTicketText(*l, "Chưa cấu hình IP máy in bếp trong Cài đặt in.",
                 "No kitchen printer IP configured in Print settings.",
                 "Aucune adresse IP d’imprimante de cuisine configurée dans Paramètres d’impression."));
        co_return std::nullopt;
    } catch (const std::exception& error) {
        AppLog::error(log::tag::print, QStringLiteral("kitchen print to ") + displayName + QStringLiteral(" failed"),
                      printFailureText(error));
        co_return displayName + QStringLiteral(": ") + printFailureText(error);
    }
}

}  // namespace

// Compares each line with its mark: quantity 5 with 2 printed gives +3, quantity 1 with 4 printed
// gives -3. Each change carries a copy of its line, so callers may alter the document while
// walking the result.
std::vector<KitchenChange> KitchenPrintService::pendingChanges(const SaleDocument& document) {
    std::vector<KitchenChange> changes;
    for (const SaleLine& line : document.details) {
        if (line.quantity != line.printedQuantity)
            changes.push_back({line.quantity - line.printedQuantity, line, false});
    }
    for (const SaleLine& line : document.kitchenCancelled) {
        // What the kitchen holds of it: every printer, or the most any one
        // printer took of a change half delivered.
        const Decimal held = mostHeldByAPrinter(line);
        // A line cancelled before any printer took it holds zero and gives no change, so the
        // kitchen is not told to drop something it never saw.
        if (held > Decimal(0)) changes.push_back({-held, line, true});
    }
    return changes;
}

std::optional<Decimal> KitchenPrintService::pendingTotal(const SaleDocument* document) {
    if (!document) return std::nullopt;
    const std::vector<KitchenChange> changes = pendingChanges(*document);
    // No changes is not the same as a zero total: +2 on one line and -2 on another return 0, which
    // still means there is something to send.
    if (changes.empty()) return std::nullopt;
    Decimal total;
    for (const KitchenChange& change : changes) total += change.delta;
    return total;
}

// Returns only the number of lines that no printer takes. Lines that are closed because their
// printers have caught up are marked as well but not counted.
int KitchenPrintService::markUnroutedSent(SaleDocument& document, const std::vector<ProductPrinter>& rows) {
    int count = 0;
    for (const KitchenChange& change : pendingChanges(document)) {
        const bool routed =
            std::any_of(rows.begin(), rows.end(), [&](const ProductPrinter& row) { return printerTakesLine(row, change.line); });
        if (!routed) {
            markSent(document, change);
            ++count;
            continue;
        }
        // Every printer that still takes it has printed it (the one that had
        // failed is no longer routed): nothing is left to send.
        const bool caughtUp = std::all_of(rows.begin(), rows.end(), [&](const ProductPrinter& row) {
            // Rows that do not take the line pass. At least one row does take it, as `routed`
            // showed, so the test cannot succeed for want of rows.
            return !printerTakesLine(row, change.line) ||
                   !lackingFor(document, change, routedKey(row.ipAddress, row.printerId));
        });
        if (caughtUp) markSent(document, change);
    }
    return count;
}

std::vector<KitchenTicket> KitchenPrintService::buildTickets(const SaleDocument& document,
                                                             const std::vector<ProductPrinter>& rows) {
    std::vector<KitchenTicket> tickets;
    // Holds positions, not pointers, because push_back may move the tickets.
    std::map<QString, std::size_t> indexOf;
    for (const KitchenChange& change : pendingChanges(document)) {
        for (const ProductPrinter& row : rows) {
            if (!printerTakesLine(row, change.line)) continue;
            // The size is read before the push, so it is the index the new ticket will get.
            auto [it, added] = indexOf.try_emplace(row.printerId, tickets.size());
            if (added) tickets.push_back(KitchenTicket{});
            KitchenTicket& ticket = tickets[it->second];
            // The last row seen of a printer names it.
            ticket.printerId = row.printerId;
            ticket.printerName = row.printerName;
            ticket.ipAddress = row.ipAddress;
            // Only K58 is narrow; a missing or different paper size gives 48, which renderTicket
            // treats as wide.
            ticket.width = row.paperSize.value_or(QString()) == QLatin1String("K58") ? 32 : 48;
            const bool alreadyOnTicket =
                std::any_of(ticket.changes.begin(), ticket.changes.end(),
                            [&](const KitchenChange& c) { return changeKey(c) == changeKey(change); });
            // Two rows that pair the same product and printer would otherwise print the line
            // twice.
            if (alreadyOnTicket) continue;
            if (std::optional<KitchenChange> part =
                    lackingFor(document, change, routedKey(row.ipAddress, row.printerId)))
                ticket.changes.push_back(std::move(*part));
        }
    }
    // A ticket is created before it is known whether its printer lacks anything, so a caught-up
    // printer leaves an empty one, which would print a slip without lines. Erasing shifts the
    // positions in `indexOf`, hence last.
    std::erase_if(tickets, [](const KitchenTicket& ticket) { return ticket.changes.empty(); });
    return tickets;
}

QCoro::Task<KitchenSendResult> KitchenPrintService::sendAll(SaleDocument& document, std::vector<KitchenTicket> tickets,
                                                            int copies) {
    const AppLocalizations& l = appL10n();
    // Zero or a negative number still prints one slip, and more than kMaxCopies is cut down to it.
    const int clampedCopies = std::clamp(copies, 1, kMaxCopies);
    KitchenSendResult result;
    std::set<QString> failedLines;
    std::vector<KitchenChange> carried;
    for (const KitchenTicket& ticket : tickets) {
        // Collected before the outcome is known; lines of failed tickets are filtered out at the
        // end.
        for (const KitchenChange& change : ticket.changes) carried.push_back(change);
        const QString ip = ticket.ipAddress.value_or(QString()).trimmed();
        // Fails every line of the ticket, so none of them is marked sent even if another printer
        // took it.
        const auto fail = [&](const QString& text) {
            result.failures.append(text);
            for (const KitchenChange& change : ticket.changes) failedLines.insert(changeKey(change));
        };
        if (ip.isEmpty()) {
            fail(ticket.printerName +
                 pickTicketText(l, ": chưa cấu hình IP", ": no IP configured", ": aucune adresse IP configurée"));
            continue;
        }
        // Addresses come from the server: only the local network gets a connection.
        const std::optional<KitchenEndpoint> endpoint = routedEndpoint(ip);
        if (!endpoint) {
            AppLog::error(log::tag::print, QStringLiteral("kitchen print to ") + ticket.printerName + QStringLiteral(" refused"),
                          QStringLiteral("address is not on the local network"));
            fail(ticket.printerName + QStringLiteral(" (") + ip + QStringLiteral("): ") +
                 pickTicketText(l, "địa chỉ không thuộc mạng nội bộ", "address is not on the local network",
                      "adresse hors du réseau local"));
            continue;
        }
        try {
            // Inside the try, so a rendering error fails this ticket and the loop goes on. The
            // copies travel as one block of bytes, and `count` rises by one per ticket, not per
            // copy.
            const QByteArray bytes = repeatTicket(renderTicket(document, ticket, l), clampedCopies);
            co_await sendBytesOverTcp(endpoint->host, endpoint->port, bytes, l, routedTimeouts());
            ++result.count;
            tellPrinted(ticket.printerName, endpoint->host + u':' + QString::number(endpoint->port), bytes,
                        ticket.changes);
            // The address was accepted above, so this gives the address key, the same one
            // buildTickets compares with.
            const QString printer =
                routedKey(ticket.ipAddress, ticket.printerId.isEmpty() ? ticket.printerName : ticket.printerId);
            // Recorded ticket by ticket, so a later failure does not lose it. If printer A takes a
            // line of 2 and printer B fails, A's entry is "2" and the next buildTickets makes a
            // ticket for B alone.
            for (const KitchenChange& change : ticket.changes) rememberPrinted(document, change, printer);
        } catch (const std::exception& error) {
            AppLog::error(log::tag::print, QStringLiteral("kitchen print to ") + ticket.printerName + QStringLiteral(" failed"),
                          printFailureText(error));
            fail(ticket.printerName + QStringLiteral(" (") + ip + QStringLiteral("): ") + printFailureText(error));
        }
    }
    // A line is sent once no printer that should print it still lacks it.
    std::set<QString> marked;
    for (const KitchenChange& change : carried) {
        const QString key = changeKey(change);
        // A line routed to two printers is carried twice; it is marked once, and not at all if
        // either ticket failed.
        if (failedLines.contains(key) || !marked.insert(key).second) continue;
        markSent(document, change);
    }
    co_return result;
}

QCoro::Task<KitchenSendResult> KitchenPrintService::sendDirect(SaleDocument& document, const PosSettings& settings) {
    // The list is passed by value, so the printing itself no longer depends on `settings`.
    co_return co_await sendDirect(document, settings.kitchenPrinterList());
}

QCoro::Task<KitchenSendResult> KitchenPrintService::sendDirect(SaleDocument& document,
                                                               QList<KitchenPrinterConfig> printers) {
    const AppLocalizations& l = appL10n();
    const std::vector<KitchenChange> changes = pendingChanges(document);
    // Checked before the printers, so an order with nothing to send does not complain that no
    // printer is enabled.
    if (changes.empty()) co_return KitchenSendResult{};

    // One per enabled printer, matched to its configuration by order. `task` stays empty when the
    // printer has nothing to print.
    struct Job {
        QString key;
        QString displayName;
        QString destination;
        QByteArray bytes;
        std::vector<KitchenChange> lacking;
        std::optional<QCoro::Task<std::optional<QString>>> task;
    };
    std::vector<Job> jobs;
    for (qsizetype i = 0; i < printers.size(); ++i) {
        const KitchenPrinterConfig& printer = printers[i];
        if (!printer.enabled) continue;
        Job job;
        job.key = directKey(printer, i);
        job.displayName =
            printer.name.trimmed().isEmpty()
                ? pickTicketText(l, "Máy in bếp ", "Kitchen printer ", "Imprimante de cuisine ") + QString::number(i + 1)
                : printer.name.trimmed();
        // Products are not routed here: each enabled printer is due every pending change, less
        // what it has already printed.
        for (const KitchenChange& change : changes) {
            if (std::optional<KitchenChange> part = lackingFor(document, change, job.key))
                job.lacking.push_back(std::move(*part));
        }
        // Added even when nothing is lacking: the next loop finds jobs by counting enabled
        // printers, and the final check asks every one of them.
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        co_return KitchenSendResult{
            0,
            {pickTicketText(l, "Chưa bật máy in bếp nào trong Cài đặt in.", "No kitchen printer is enabled in Print settings.",
                  "Aucune imprimante de cuisine activée dans Réglages d'impression.")}};

    // One rendering per width for the printers that lack everything (the
    // usual case); a printer catching up gets its own.
    std::map<int, QByteArray> fullTickets;
    const auto ticketBytes = [&](const Job& job, int width) {
        KitchenTicket ticket{.printerName = job.displayName,
                             .ipAddress = std::nullopt,
                             .width = width,
                             .changes = job.lacking,
                             .printerId = job.key};
        // `lacking` follows the order of `changes`, so equal size means the same lines and only
        // the deltas need comparing. The rendering may be shared because renderTicket reads just
        // the width and changes of the ticket, not the printer's name.
        const bool full = job.lacking.size() == changes.size() &&
                          std::equal(job.lacking.begin(), job.lacking.end(), changes.begin(),
                                     [](const KitchenChange& a, const KitchenChange& b) { return a.delta == b.delta; });
        if (!full) return renderTicket(document, ticket, l);
        auto [it, added] = fullTickets.try_emplace(width);
        if (added) it->second = renderTicket(document, ticket, l);
        return it->second;
    };
    // Counts enabled printers only, while `i` counts all. With printers on, off, on, the third has
    // i = 2 and job 1, so both loops must skip by the same test.
    qsizetype index = 0;
    for (qsizetype i = 0; i < printers.size(); ++i) {
        const KitchenPrinterConfig& printer = printers[i];
        if (!printer.enabled) continue;
        Job& job = jobs[static_cast<std::size_t>(index++)];
        if (job.lacking.empty()) continue;
        const int width = printer.paperSize == PaperSize::k58 ? 32 : 48;
        QByteArray bytes;
        try {
            bytes = repeatTicket(ticketBytes(job, width), printer.copies);
        } catch (const std::exception& error) {
            AppLog::error(log::tag::print, QStringLiteral("kitchen print to ") + job.displayName + QStringLiteral(" failed"),
                          printFailureText(error));
            // An already finished task carrying the error text, so the loop below collects it like
            // a failed send. The text is a parameter because a capture would live in the temporary
            // lambda, not in the coroutine.
            job.task = [](QString text) -> QCoro::Task<std::optional<QString>> {
                co_return text;
            }(job.displayName + QStringLiteral(": ") + printFailureText(error));
            continue;
        }
        if (printer.transport != PrinterTransport::windows)
            job.destination = printer.host.trimmed() + u':' + QString::number(printer.port);
        // Kept before `bytes` is moved into the task, because the listener is given them after the
        // send.
        job.bytes = bytes;
        // Started now: every printer is sent to at the same time.
        job.task = sendToDirectPrinter(
            std::move(bytes),
            printerTarget(printer.transport, printer.windowsPrinterName, printer.host, printer.port, printer.paperSize),
            job.displayName, &l);
    }

    KitchenSendResult result;
    // Awaited in list order, so failures are listed in the order of the printers whichever
    // finishes first.
    for (Job& job : jobs) {
        if (!job.task) continue;
        const std::optional<QString> failure = co_await std::move(*job.task);
        if (failure) {
            result.failures.append(*failure);
            continue;
        }
        ++result.count;
        tellPrinted(job.displayName, job.destination, job.bytes, job.lacking);
        // Must come before the check below, which reads these entries through printedBy.
        for (const KitchenChange& change : job.lacking) rememberPrinted(document, change, job.key);
    }
    for (const KitchenChange& change : changes) {
        // Asks all enabled printers, including those that had nothing to print this time. With
        // quantity 5, one printer at 5 and another still at 2, the line stays pending and the next
        // send gives the second one its 3.
        const bool everyPrinterHasIt = std::all_of(jobs.begin(), jobs.end(), [&](const Job& job) {
            return printedBy(document, change, job.key) == targetOf(change);
        });
        if (everyPrinterHasIt) markSent(document, change);
    }
    co_return result;
}

QByteArray KitchenPrintService::renderTicket(const SaleDocument& document, const KitchenTicket& ticket,
                                             const AppLocalizations& l) {
    const bool narrow = ticket.width == 32;
    const KitchenTicketWidget widget(document, ticket.changes, ticketTime(), narrow ? 22 : 26, narrow ? 32 : 40, l);
    const ThermalRaster raster = renderLayoutToRaster(widget, thermalDotWidth(narrow), &l);
    EscPosBuilder builder;
    // Commands run in the order they are appended. cut() adds five line feeds of its own, so seven
    // follow the image before the paper is cut.
    builder.imageRaster(raster.raster, raster.widthDots, raster.heightLines);
    builder.feed(2);
    builder.buzzer();
    builder.cut();
    return builder.build();
}

QByteArray KitchenPrintService::repeatTicket(const QByteArray& bytes, int copies) {
    // The bytes end with the cut, so repeating them gives separate slips: 3 copies are three
    // images, each with its own buzzer and cut.
    return copies <= 1 ? bytes : bytes.repeated(copies);
}

bool KitchenPrintService::isLocalNetworkAddress(const QString& address) {
    QHostAddress host;
    if (!host.setAddress(address.trimmed())) return false;  // names are never looked up
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    if (mapped) host = QHostAddress(v4);
    if (host.isLoopback() || host.isLinkLocal()) return true;
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        return host.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8) ||
               host.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12) ||
               host.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16);
    }
    // IPv6 unique local addresses: 7 bits cover both the fc and fd prefixes.
    return host.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7);
}

std::optional<KitchenEndpoint> KitchenPrintService::routedEndpoint(const QString& address) {
    const QString text = address.trimmed();
    QString host = text;
    int port = kRoutedPort;
    // A port follows the last colon of "[v6]:port" or of "v4:port"; a bare
    // IPv6 address has colons of its own and no port.
    const qsizetype colon = text.lastIndexOf(u':');
    const bool bracketed = text.startsWith(u'[');
    // Brackets without a port, as in "[fd00::5]": strip them and keep the default port.
    if (bracketed && text.endsWith(u']')) {
        host = text.mid(1, text.size() - 2);
    } else if (bracketed || (colon > 0 && text.indexOf(u':') == colon)) {
        const qsizetype hostEnd = bracketed ? text.indexOf(u']') : colon;
        // The port's colon must directly follow the closing bracket. In "[fd00::5]:9101" the
        // bracket is at 8 and the colon at 9, which passes; "[fd00::5]x:9101" or a missing bracket
        // is refused.
        if (hostEnd < 0 || (bracketed && hostEnd + 1 != colon)) return std::nullopt;
        host = bracketed ? text.mid(1, hostEnd - 1) : text.left(colon);
        bool ok = false;
        const QString digits = text.mid(colon + 1);
        port = digits.toInt(&ok);
        const bool plainDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                                                  [](QChar c) { return c >= u'0' && c <= u'9'; });
        // The privileged ports are other services' (mail, web, remote
        // shells): a ticket never goes there.
        if (!ok || !plainDigits || port < kLowestRoutedPort || port > 65535) return std::nullopt;
    }
    // Tested once the port is split off, since an address with a port does not parse. Names fail
    // here too, so a returned endpoint holds a numeric local address.
    if (!isLocalNetworkAddress(host)) return std::nullopt;
    return KitchenEndpoint{host, port};
}

void KitchenPrintService::setPrintedListener(std::function<void(const KitchenTicketPrinted&)> listener) {
    // Replaces the previous listener; an empty function turns the notice off, as tellPrinted
    // checks before calling.
    printedListener() = std::move(listener);
}

void KitchenPrintService::setRoutedTimeouts(TcpPrintTimeouts timeouts) {
    // Takes effect from the next routed ticket, because sendAll reads the value at each send.
    routedTimeouts() = timeouts;
}

}  // namespace vyk
