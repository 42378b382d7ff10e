// A restaurant day on the demo store: two terminals of Quán Phở Sài Gòn, each
// a process of its own with its own profile and database, share their table
// orders over 127.0.0.1. One serves, the other is its client; both play a
// seeded script of table bills (dishes, kitchen tickets to two kitchen
// printers on ports of their own, moves, joins, splits to another table,
// payment in full, by items or in equal shares). Two tables are shared: both
// terminals add dishes to them and pay them, interleaved and at the same
// time, so saves meet the other terminal's changes and payments. The tickets go to the
// printers of each terminal's print settings until the store turns routing by
// product on, part way through the day; then to the store's routes, whose
// addresses name the printers' ports. Meanwhile the test kills either terminal (SIGKILL) at
// random points and starts it again, kills the serving terminal while the
// client is saving, turns the store's invoice upload off for a stretch, and
// has the bar printer hang up on every ticket, then be off, for a while.
//
// At closing the store's records and the terminals' databases must agree:
// every invoice once, with its lines and its payment; each dish a terminal
// saw stored paid exactly once (no order lost a line or gained one); each dish of the script
// paid exactly once whatever moves, joins and splits did to it (a dish of a
// bill cut short by a kill either whole or not at all); each ticket a
// terminal saw printed in the printer's hands, byte for byte, and no other;
// each printer that had a dish had it as often as it was paid, whatever
// failed or was retried; no open table left; nothing in the upload queues;
// both files sound. With the harder moments also: each dish removed after its
// ticket printed had by the kitchen with its cancellation once each, or
// neither; each printed bill's table marked; a Pay by items pressed during a
// Send paying the part picked on its own table; every bank transfer taken
// once (no intent claimed twice, an invoice claiming the whole transfer and
// no more than its own amount, none left unclaimed unless the waiter was told
// to handle it by hand or a kill cut its bill short).
//
// RESTAURANT_DAY_BILLS (per terminal) and RESTAURANT_DAY_SEED replay a
// longer day (scripts/shop-day --restaurant); RESTAURANT_DAY_MOMENTS plays
// the harder moments too (see harderMoments), among them the transfer made
// as the other terminal joins the table away; RESTAURANT_DAY_KEPTPAY_WIDER
// lets that transfer be a part's too (by items, equal shares) and either
// table of the join hold a transfer kept already (an order keeps one: the
// second is told to the waiter to settle by hand); Pay and Cancel pressed
// during a Send, a dish added after a save whose answer was lost, a transfer
// kept for a table then paid (the rest in cash or by card, by items, or the
// transfer above what is left; a join of two tables keeping one each
// refused), a dish sent back and ordered again while the
// serving terminal is out of reach, and a dish sent while it is down before
// a kill and a new start are among the harder moments too;
// RESTAURANT_DAY_UNMENDED plays the dish sent back and ordered again, and
// fails the day on a dish dropped or a word of another terminal after a save
// whose answer was lost, and on a printer left without the cancellation of
// an order cancelled during a Send another printer refused (else they are
// only counted);
// RESTAURANT_DAY_ECHO tells on stderr, with the day's clock, every line the
// terminals write and every kill and start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "domain/decimal.h"
#include "domain/json.h"
#include "kitchen_copies.h"
#include "kitchen_printer_stand_in.h"
#include "network_cuts.h"
#include "support/bare_sqlite_column.h"
#include "support/demo/demo_store.h"
#include "support/event_waits.h"
#include "support/fake_web_service.h"
#include "support/lan_reply_relay.h"
#include "support/loopback_ports.h"
#include "transfer_ledger.h"

namespace vyk::test {
namespace {

int dayNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return QString();
    return QString::fromStdString(value.dump());
}

/// The demo seed with the restaurant's kitchen tickets going to the
/// printers of each terminal's print settings until routing is turned on,
/// and the routes' addresses at the stand-ins' ports.
Json restaurantDaySeed(quint16 kitchenPort, quint16 barPort) {
    Json seed = DemoStore::builtInSeed();
    for (Json& route : seed["printers"]) {
        if (textOf(json::member(route, "location_id")) != DemoStore::kRestaurantId) continue;
        const bool bar = textOf(json::member(route, "paper_size")) == QLatin1String("K58");
        route["ip_address"] = "127.0.0.1:" + std::to_string(bar ? barPort : kitchenPort);
    }
    seed["params"].push_back(Json{{"param_name", "SP_PRINT_KITCHEN"},
                                  {"param_value", "0"},
                                  {"location_id", DemoStore::kRestaurantId.toStdString()}});
    return seed;
}

/// The day plays its harder moments (a tap on another table while the
/// kitchen prints, joins of a table the other terminal is writing, a table
/// paid as one last part by items, the serving terminal's reply to a client's
/// write lost after it stored it, the network to it cut for a few seconds or
/// over a minute, a bar printer refusing one ticket, a transfer made as the
/// other terminal joins the table away; the terminal program lists them all)
/// and holds every extra kitchen copy to the two cases. Turning them off
/// (false here) is for telling a fault of those moments from the plain day's.
constexpr bool kHarderMoments = true;

bool harderMoments() {
    return kHarderMoments || qEnvironmentVariableIsSet("RESTAURANT_DAY_MOMENTS");
}

/// The client's writes whose replies the network between the terminals may
/// lose after the serving terminal has stored them; saves (payments in full
/// among them) and part payments, the most frequent, drawn more often.
const std::vector<QByteArray> kLanWrites{"/qj/orders/save",  "/qj/orders/save",  "/qj/orders/payPart",
                                         "/qj/orders/payPart", "/qj/orders/join", "/qj/orders/split",
                                         "/qj/orders/remove/"};

/// An invoice by its amount and its dishes, whoever tells it.
QString invoiceKey(const QString& amount, QStringList tags) {
    for (QString& tag : tags) {
        const qsizetype colon = tag.lastIndexOf(QLatin1Char(':'));
        tag = tag.left(colon + 1) + Decimal::tryParse(tag.mid(colon + 1)).value_or(Decimal(0)).toString();
    }
    tags.sort();
    return Decimal::tryParse(amount).value_or(Decimal(0)).toString() + QLatin1Char('|') + tags.join(QLatin1Char(','));
}

/// One invoice as a terminal reported it stored.
struct PaidReport {
    QString amount;
    QString paid;
    QStringList tags;
};

/// The hash of a ticket's bytes, as a terminal reports it.
QString ticketHash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

/// What one printer was said to have taken: the tickets by hash, and the
/// net quantity of each dish over them.
struct PrinterLedger {
    std::map<QString, int> tickets;
    std::map<QString, Decimal> net[2];  ///< by the terminal that sent: server, client
    std::map<QString, std::vector<KitchenPrint>> prints;  ///< each dish's, as told
    int count = 0;
};

/// One of the two terminals: its profile, its process and what it said.
struct Terminal {
    QString role;
    QTemporaryDir profile;
    std::unique_ptr<QProcess> process;
    QByteArray partial;
    int nextBill = 0;
    int planned = -1;  ///< the last bill begun
    int lastBill = 0;
    bool serving = false;
    bool finished = false;
    bool done = false;
    bool killedByUs = false;
    bool answering = false;  ///< sending a table the other terminal asked for
    int kills = 0;
    int starts = 0;
    qint64 restartAt = -1;
    qint64 killAt = -1;
    QByteArray errors;

    QString databasePath() const { return profile.filePath(QStringLiteral("pos.sqlite")); }
    bool running() const { return process && process->state() != QProcess::NotRunning; }
};

class RestaurantDay {
public:
    RestaurantDay(std::uint32_t seed, int bills) : _random(seed), _seed(seed), _bills(bills) {
        server.role = QStringLiteral("server");
        client.role = QStringLiteral("client");
        server.lastBill = client.lastBill = bills;
        // Held for the whole day: the serving terminal binds them again at
        // every start, and no other socket may take them in between.
        lanPort = lanPorts.tcp();
        beaconPort = lanPorts.udp();
    }

    void start(Terminal& terminal) {
        // A bill cut short is not played again: a new start pays what it left.
        terminal.nextBill = std::max(terminal.nextBill, terminal.planned + 1);
        terminal.process = std::make_unique<QProcess>();
        terminal.partial.clear();
        terminal.serving = false;
        terminal.killedByUs = false;
        terminal.answering = false;
        terminal.finished = false;
        ++terminal.starts;
        echo(terminal, QStringLiteral("-- started"));
        QStringList arguments{terminal.role, terminal.profile.path(), store.baseUrl(), QString::number(lanPort),
                              QString::number(beaconPort), QString::number(kitchen.port()),
                              QString::number(bar.port()), QString::number(_seed),
                              QString::number(terminal.nextBill),
                              QString::number(std::max(0, terminal.lastBill - terminal.nextBill))};
        // The client reaches the serving terminal through the relay, if any.
        if (&terminal == &client && relay) arguments << QString::number(relay->port());
        terminal.process->start(QStringLiteral(VYK_SHOP_DAY_RESTAURANT_TERMINAL), arguments);
        terminal.process->waitForStarted(10000);
    }

    void kill(Terminal& terminal) {
        if (!terminal.running()) return;
        if (&terminal == &client) paymentReplyLost = false;
        terminal.killedByUs = true;
        terminal.process->kill();
        terminal.process->waitForFinished(5000);
        echo(terminal, QStringLiteral("-- killed"));
        ++terminal.kills;
        read(terminal);
    }

    /// Takes the complete lines the terminal printed.
    void read(Terminal& terminal) {
        if (!terminal.process) return;
        terminal.partial += terminal.process->readAllStandardOutput();
        const QByteArray errors = terminal.process->readAllStandardError();
        for (const QByteArray& line : errors.split('\n'))
            if (!line.isEmpty()) echo(terminal, QStringLiteral("! ") + QString::fromUtf8(line));
        terminal.errors += errors;
        if (terminal.errors.size() > 20000) terminal.errors = terminal.errors.right(20000);
        qsizetype end = 0;
        while ((end = terminal.partial.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(terminal.partial.left(end));
            terminal.partial.remove(0, end + 1);
            take(terminal, line);
        }
    }

    /// What the terminals say and what is done to them, with the day's
    /// clock: on stderr with RESTAURANT_DAY_ECHO set, else kept for a day
    /// that fails (see keepTranscript).
    void echo(const Terminal& terminal, const QString& line) const {
        const QString told = QStringLiteral("%1 %2 %3")
                                 .arg(clock.isValid() ? clock.elapsed() : 0, 6)
                                 .arg(terminal.role, line);
        if (_echo) {
            std::fprintf(stderr, "%s\n", qPrintable(told));
        } else {
            _transcript << told;
        }
    }

    /// Writes what the terminals said to a file beside the test, and says
    /// where: a race a day meets once in many is read there.
    void keepTranscript() const {
        if (_transcript.isEmpty()) return;
        const QString path = QDir::current().filePath(
            QStringLiteral("restaurant-day-seed%1-%2.log").arg(_seed).arg(QCoreApplication::applicationPid()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        file.write(_transcript.join(QLatin1Char('\n')).toUtf8());
        std::fprintf(stderr, "what the terminals said: %s\n", qPrintable(path));
    }

    void take(Terminal& terminal, const QString& line) {
        echo(terminal, line);
        const QStringList words = line.split(QLatin1Char(' '));
        const QString& what = words.front();
        if (what == QLatin1String("serving")) {
            terminal.serving = true;
        } else if (what == QLatin1String("plan") && words.size() == 3) {
            terminal.planned = words[1].toInt();
            for (const QString& tag : words[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QStringList parts = tag.split(QLatin1Char(':'));
                planned[parts.value(0)] = parts.value(1);
            }
        } else if (what == QLatin1String("saving")) {
            if (&terminal == &client) ++saves;
            if (&terminal == &client && saves >= nextServerKillAtSave && server.running() && !server.done) {
                kill(server);
                ++serverKilledWhileClientSaved;
                server.restartAt = clock.elapsed() + randomBetween(200, 1500);
                nextServerKillAtSave = saves + randomBetween(5, 15);
            }
        } else if (what == QLatin1String("ticket") && words.size() == 6) {
            if (words[4] == QLatin1String("routed")) ++routedTickets;
            const quint16 port = static_cast<quint16>(words[1].section(QLatin1Char(':'), -1).toUInt());
            PrinterLedger& ledger = ledgers[port];
            ++ledger.tickets[words[2]];
            ++ledger.count;
            const int sender = &terminal == &server ? 0 : 1;
            std::map<QString, Decimal>& net = ledger.net[sender];
            const QStringList changes = words[3].split(QLatin1Char(','), Qt::SkipEmptyParts);
            const QStringList lines = words[5].split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (qsizetype c = 0; c < changes.size(); ++c) {
                const QString& change = changes[c];
                const qsizetype colon = change.lastIndexOf(QLatin1Char(':'));
                const QString tag = change.left(colon);
                const Decimal delta = Decimal::tryParse(change.mid(colon + 1)).value_or(Decimal(0));
                net[tag] = net[tag] + delta;
                ledger.prints[tag].push_back({.sender = sender,
                                              .delta = delta,
                                              .routed = words[4] == QLatin1String("routed"),
                                              .runs = {server.starts, client.starts},
                                              .killed = {server.killedByUs, client.killedByUs},
                                              .at = clock.elapsed(),
                                              .asked = terminal.answering,
                                              .line = c < lines.size() && lines[c] != QLatin1String("?")
                                                          ? lines[c]
                                                          : QString()});
            }
        } else if ((what == QLatin1String("saved") || what == QLatin1String("unsure")) && words.size() == 2) {
            for (const QString& tag : words[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const qsizetype colon = tag.lastIndexOf(QLatin1Char(':'));
                (what == QLatin1String("saved") ? saved : unsure)[tag.left(colon)] = tag.mid(colon + 1);
            }
        } else if (what == QLatin1String("removing") && words.size() == 2) {
            removing.insert(words[1]);
        } else if (what == QLatin1String("cancelled") && words.size() == 2) {
            planned[words[1]] = QStringLiteral("0");
            cancelled.insert(words[1]);
        } else if (what == QLatin1String("unsent")) {
            ++billsWithUnsentDishes;
        } else if (what == QLatin1String("again")) {
            ++enteredAgain;
        } else if (what == QLatin1String("routing")) {
            ++routingReloads;
        } else if (what == QLatin1String("kfail")) {
            ++printFailuresReported;
        } else if (what == QLatin1String("paid") && words.size() == 5) {
            if (&terminal == &client) paymentReplyLost = false;
            const QStringList tags = words[4].split(QLatin1Char(','), Qt::SkipEmptyParts);
            const QString key = invoiceKey(words[2], tags);
            paid.insert(key, {words[2], words[3], tags});
            ++paidTimes[key];
        } else if (what == QLatin1String("bill") && words.size() == 3) {
            terminal.nextBill = words[1].toInt() + 1;
            // Now and then a kill somewhere in the bills to come.
            if (terminal.killAt < 0 && randomKills() < maxRandomKills && oneIn(8))
                terminal.killAt = clock.elapsed() + randomBetween(100, 3000);
            completedBills.insert(terminal.role.left(1) + words[1]);
        } else if (what == QLatin1String("finished")) {
            terminal.finished = true;
        } else if (what == QLatin1String("done")) {
            terminal.done = true;
        } else if (what == QLatin1String("leftover")) {
            ++leftovers;
        } else if (what == QLatin1String("error")) {
            ++actionErrors;
        } else if (what == QLatin1String("elsewhere")) {
            if (&terminal == &client && paymentReplyLost) ++toldPaidElsewhereAfterLostReply;
            if (&terminal == &client) paymentReplyLost = false;
        } else if (what == QLatin1String("receipt") && words.size() == 2) {
            ++receipts[terminal.role + QLatin1Char(' ') + words[1]];
        } else if (what == QLatin1String("moment") && words.size() >= 2) {
            ++moments[words[1]];
            if (&terminal == &client && relay) network.asked(*relay, client.profile.path(), words[1], clock.elapsed());
            if (words[1] == QLatin1String("lostsave") && &terminal == &client && relay) {
                // The reply to the client's next save is lost.
                relay->dropRepliesTo("/qj/orders/save", 1);
                dropArmedFor = "/qj/orders/save";
                nextReplyDropAt = clock.elapsed() + 4000;
                QFile told(QDir(terminal.profile.path()).filePath(QStringLiteral("losearmed")));
                told.open(QIODevice::WriteOnly);
            }
            if (words[1] == QLatin1String("halfsend")) {
                // The bar printer refuses the next ticket.
                bar.refuseNext(1);
                QFile told(QDir(terminal.profile.path()).filePath(QStringLiteral("barrefuses")));
                told.open(QIODevice::WriteOnly);
            }
        } else if (what == QLatin1String("ask") && words.size() == 3) {
            askOther(&terminal == &server ? client : server, words[1], words[2]);
        } else if (what == QLatin1String("sendfor")) {
            terminal.answering = true;
        } else if (what == QLatin1String("sentfor") || what == QLatin1String("halfsent")) {
            if (what == QLatin1String("sentfor")) {
                ++sentForTheOther;
                terminal.answering = false;
            }
            // From the half delivered Send on (the other terminal asked
            // right after it), a dish there is each terminal's to send on.
            const int sender = &terminal == &server ? 0 : 1;
            if (what == QLatin1String("halfsent")) lastHandOver = {clock.elapsed(), sender};
            for (const QString& tag : words.back().split(QLatin1Char(','), Qt::SkipEmptyParts))
                handedOver.try_emplace(tag, lastHandOver);
        } else if (what == QLatin1String("editfor")) {
            ++editedForTheOther;
        } else if (what == QLatin1String("unmarked")) {
            ++unmarkedBills;
        } else if (what == QLatin1String("transfer") && words.size() == 3) {
            transfers.told(terminal.role, terminal.starts, terminal.role.left(1) + QString::number(terminal.planned),
                           words[1], words[2]);
        } else if (what == QLatin1String("claim") && words.size() == 7) {
            transfers.claimed(terminal.role, terminal.starts, words);
        } else if (what == QLatin1String("gone") && words.size() == 2) {
            transfers.gone.insert(words[1]);
        } else if (what == QLatin1String("wrongpay")) {
            wrongPays << line;
        } else if (what == QLatin1String("edited")) {
            ++billsEditedWhilePrinting;
        } else if (what == QLatin1String("joinaway")) {
            ++joinedAwayForATransfer;
        } else if (what == QLatin1String("halfcancel") && words.size() == 2) {
            cancelledAfterAHalfSend.insert(words[1]);
        } else if (what == QLatin1String("lostdish")) {
            ++droppedAfterALostAnswer;
        } else if (what == QLatin1String("lostword")) {
            ++toldOfAnotherAfterALostAnswer;
        } else if (what == QLatin1String("fault")) {
            momentFaults << terminal.role + QLatin1Char(' ') + line;
        } else if (what == QLatin1String("sentdown") && words.size() == 2) {
            // A dish sent while the serving terminal was out of reach: the
            // terminal is killed before its save can be stored.
            sentWhileDown.insert(words[1]);
            if (terminal.running() && !terminal.done) {
                kill(terminal);
                ++killedAfterSendingDown;
                terminal.restartAt = clock.elapsed() + randomBetween(50, 800);
            }
        }
    }

    /// The other terminal asked for `terminal` to act on a table: "join" it
    /// into the one it holds (a transfer being made there), "edit" it (its
    /// bill printing there) or "send" it to the kitchen. A request it ignores
    /// once a few seconds old.
    void askOther(Terminal& terminal, const QString& what, const QString& tableId) {
        if (!terminal.running() || terminal.finished) return;
        if (what != QLatin1String("join") && what != QLatin1String("send") && what != QLatin1String("edit")) return;
        QFile asked(QDir(terminal.profile.path()).filePath(what));
        if (asked.open(QIODevice::WriteOnly)) asked.write(tableId.toUtf8());
    }

    int randomBetween(int low, int high) {
        return low + static_cast<int>(_random() % static_cast<unsigned>(high - low + 1));
    }
    bool oneIn(int n) { return _random() % static_cast<unsigned>(n) == 0; }

    int billsDone() const { return server.nextBill + client.nextBill; }
    int randomKills() const {
        return server.kills + client.kills - serverKilledWhileClientSaved - killedAfterSendingDown;
    }

    KitchenPrinterStandIn kitchen;
    KitchenPrinterStandIn bar;
    FakeWebService service;
    DemoStore store{service, restaurantDaySeed(kitchen.port(), bar.port())};
    Terminal server;
    Terminal client;
    ReservedLoopbackPorts lanPorts;
    quint16 lanPort = 0;
    quint16 beaconPort = 0;
    QElapsedTimer clock;

    std::map<QString, QString> planned;  ///< tag → quantity
    std::set<QString> cancelled;         ///< dishes removed as their ticket printed
    std::set<QString> removing;          ///< dishes ordered by mistake whose removal began
    std::map<QString, QString> saved;    ///< tag → quantity, seen in a stored order
    std::map<QString, QString> unsure;   ///< tag → quantity, the table paid elsewhere about then
    QSet<QString> completedBills;        ///< "s12", "c3"
    QHash<QString, PaidReport> paid;
    QHash<QString, int> paidTimes;  ///< a bill split in two like parts reports one key twice
    std::map<quint16, PrinterLedger> ledgers;  ///< by the printer's port
    int routingReloads = 0;
    int routedTickets = 0;
    int enteredAgain = 0;  ///< dishes entered again after a refused save
    int billsWithUnsentDishes = 0;  ///< payments put off to send a dish first
    int printFailuresReported = 0;
    int saves = 0;  ///< the client's
    int nextServerKillAtSave = 0;
    int serverKilledWhileClientSaved = 0;
    int leftovers = 0;
    int maxRandomKills = 4;
    int actionErrors = 0;  ///< errors a waiter saw (the serving terminal down)
    std::map<QString, int> moments;  ///< the harder moments played, by kind
    std::map<QString, int> receipts;  ///< "<role> <invoice id>" → receipts printed
    /// Between the client and the serving terminal with the harder moments:
    /// now and then it loses the reply to one of the client's writes.
    std::unique_ptr<LanReplyRelay> relay;
    qint64 nextReplyDropAt = -1;
    QByteArray dropArmedFor;  ///< the kind of write whose reply is to be lost next
    int dropsTold = 0;
    std::map<QByteArray, int> repliesLost;  ///< by the kind of write
    /// The reply to a part payment of the client's was lost and the client
    /// has not yet been told how the payment went.
    bool paymentReplyLost = false;
    int toldPaidElsewhereAfterLostReply = 0;
    /// Provisional bills printed whose table was stored without the mark.
    int unmarkedBills = 0;
    /// The transfers the customers made, and the invoices that claimed them.
    TransferLedger transfers;
    /// Payments by items pressed during a Send that paid other than the part picked.
    QStringList wrongPays;
    int billsEditedWhilePrinting = 0;  ///< bills held while the other terminal saved their table
    int joinedAwayForATransfer = 0;    ///< tables joined away as their transfer was being made
    int sentForTheOther = 0;           ///< Sends of a table half delivered by the other terminal
    /// When a Send half delivered ended, and which terminal sent it.
    struct HandOver {
        qint64 at = 0;
        int by = 0;  ///< 0 the serving terminal, 1 the client
    };
    /// Dishes of a table whose Send was half delivered, and those the other
    /// terminal's Send printed then: their delivery may be shared by the two
    /// terminals, and from then on the other may not print what the first
    /// printed.
    std::map<QString, HandOver> handedOver;
    HandOver lastHandOver;
    int editedForTheOther = 0;  ///< dishes added to a table whose bill the other terminal printed
    /// The network between the client and the serving terminal, cut when
    /// the client's moments ask.
    NetworkCuts network;
    /// What a moment found wrong, as the terminal told it ("fault <moment> ...").
    QStringList momentFaults;
    /// Dishes sent while the serving terminal was out of reach, their
    /// terminal killed right after: each paid once and printed once.
    std::set<QString> sentWhileDown;
    int killedAfterSendingDown = 0;
    /// Waiters told of another terminal's change after a save whose answer
    /// was lost (a fault with RESTAURANT_DAY_UNMENDED).
    int toldOfAnotherAfterALostAnswer = 0;
    int droppedAfterALostAnswer = 0;  ///< dishes dropped so (entered again)
    /// Orders cancelled with Cancel pressed during a Send a printer refused:
    /// the printer that had the dish may lack its cancellation (a fault with
    /// RESTAURANT_DAY_UNMENDED).
    std::set<QString> cancelledAfterAHalfSend;

    /// Now and then, at a seeded moment, the reply to the client's next
    /// write of a kind drawn at random is lost after the serving terminal
    /// stored it; sometimes the network stays down a little after. A kind
    /// the client has not written for a while gives way to another.
    void loseAReplyNowAndThen(qint64 now) {
        if (!relay) return;
        if (relay->dropped() > dropsTold) {
            ++dropsTold;
            echo(client, QStringLiteral("-- reply lost to ") + QString::fromLatin1(dropArmedFor));
            if (dropArmedFor.endsWith("/payPart")) paymentReplyLost = true;
            ++repliesLost[std::exchange(dropArmedFor, {})];
            nextReplyDropAt = now + randomBetween(300, 2000);
        }
        if (nextReplyDropAt < 0) nextReplyDropAt = now + randomBetween(300, 2000);
        if (now < nextReplyDropAt) return;
        const int kind = randomBetween(0, static_cast<int>(kLanWrites.size()) - 1);
        dropArmedFor = kLanWrites[static_cast<std::size_t>(kind)];
        relay->dropRepliesTo(dropArmedFor, 1, std::chrono::milliseconds(oneIn(2) ? 0 : randomBetween(100, 800)));
        nextReplyDropAt = now + 4000;
    }

private:
    std::mt19937 _random;
    std::uint32_t _seed;
    bool _echo = qEnvironmentVariableIsSet("RESTAURANT_DAY_ECHO");
    mutable QStringList _transcript;
    int _bills;
};

TEST(RestaurantDayTest, EveryTableBillOfTheDayIsPaidOnceWithItsDishesThroughKillsOutagesAndARefusingPrinter) {
    const int bills = dayNumber("RESTAURANT_DAY_BILLS", 20);
    const auto seed = static_cast<std::uint32_t>(dayNumber("RESTAURANT_DAY_SEED", 1));
    // The terminals read the switch from the environment they inherit.
    const bool moments = harderMoments();
    if (moments) qputenv("RESTAURANT_DAY_MOMENTS", "1");
    RestaurantDay day(seed, bills);
    const auto transcriptOnFailure = qScopeGuard([&day] {
        if (::testing::Test::HasFailure()) day.keepTranscript();
    });
    if (moments) {
        day.relay = std::make_unique<LanReplyRelay>(day.lanPort);
        ASSERT_TRUE(day.relay->isListening());
    }
    ASSERT_NE(day.lanPort, 0);
    ASSERT_NE(day.beaconPort, 0);
    ASSERT_TRUE(day.kitchen.listening() && day.bar.listening());

    // Faults by the progress of the day (bills paid on both terminals).
    const int total = 2 * bills;
    const int outageFrom = total / 3;
    const int outageTo = 2 * total / 3;
    const int hangUpFrom = total / 5;
    const int offFrom = total / 2;
    bool outageDone = false;
    bool hangUpDone = false;
    bool offDone = false;
    const int routedFrom = 2 * total / 5;
    bool routedDone = false;
    qint64 printerBackAt = -1;
    qint64 outageEndedAt = -1;
    day.nextServerKillAtSave = day.randomBetween(3, 8);
    day.maxRandomKills = std::max(4, bills / 3);
    const qint64 limitMs = 60000 + static_cast<qint64>(bills) * 20000;

    day.clock.start();
    day.start(day.server);
    day.server.killAt = day.randomBetween(1500, 5000);
    bool stopAsked = false;
    // Each minute and more the network is down adds to the day.
    const auto limit = [&] { return limitMs + day.network.downs * (NetworkCuts::kDownFor.count() + 10000); };
    while (!(day.server.done && day.client.done) && day.clock.elapsed() < limit()) {
        vyk::test::processEventsWaiting(20);
        const qint64 now = day.clock.elapsed();
        if (day.relay) day.network.tick(*day.relay, day.client.profile.path(), now);
        for (Terminal* terminal : {&day.server, &day.client}) {
            day.read(*terminal);
            if (terminal->process && !terminal->running() && !terminal->done && !terminal->killedByUs) {
                ASSERT_TRUE(false) << terminal->role.toStdString() << " ended on its own (exit "
                                   << terminal->process->exitCode() << "):\n"
                                   << terminal->errors.right(4000).toStdString();
            }
            if (terminal->killAt >= 0 && now >= terminal->killAt && terminal == &day.client && day.relay &&
                day.network.busy(*day.relay))
                terminal->killAt = now + 1000;  // not while the network is cut
            if (terminal->killAt >= 0 && now >= terminal->killAt) {
                terminal->killAt = -1;
                if (terminal->running() && !terminal->done) {
                    day.kill(*terminal);
                    terminal->restartAt = now + day.randomBetween(50, 800);
                }
            }
            if (terminal->restartAt >= 0 && now >= terminal->restartAt && !terminal->running()) {
                terminal->restartAt = -1;
                day.start(*terminal);
                // Some runs end with a kill at a random moment.
                if (day.randomKills() < day.maxRandomKills && !day.oneIn(3))
                    terminal->killAt = now + day.randomBetween(300, 5000);
            }
        }
        // The client starts once the server serves, and is killed now and then.
        if (!day.client.process && day.server.serving) {
            day.start(day.client);
            day.client.killAt = now + day.randomBetween(1000, 5000);
        }

        if (!day.client.done) day.loseAReplyNowAndThen(now);

        const int progress = day.billsDone();
        if (!outageDone && progress >= outageFrom) {
            day.store.setRefuseInvoices(true);
            outageDone = true;
        }
        if (outageDone && outageEndedAt < 0 && (progress >= outageTo || (day.server.finished && day.client.finished))) {
            day.store.setRefuseInvoices(false);
            outageEndedAt = now;
        }
        if (!hangUpDone && progress >= hangUpFrom) {
            day.bar.setMode(KitchenPrinterStandIn::Mode::hangingUp);
            printerBackAt = now + 1500;
            hangUpDone = true;
        }
        if (!offDone && progress >= offFrom) {
            day.bar.setMode(KitchenPrinterStandIn::Mode::off);
            printerBackAt = now + 1500;
            offDone = true;
        }
        if (!routedDone && progress >= routedFrom) {
            // The back office turns routing by product on; the terminals
            // read the parameters again before their next bill.
            day.store.setParam(DemoStore::kRestaurantId, QStringLiteral("SP_PRINT_KITCHEN"), QStringLiteral("1"));
            for (Terminal* terminal : {&day.server, &day.client}) {
                QFile routed(QDir(terminal->profile.path()).filePath(QStringLiteral("routed")));
                ASSERT_TRUE(routed.open(QIODevice::WriteOnly));
            }
            routedDone = true;
        }
        if (printerBackAt >= 0 && now >= printerBackAt) {
            day.bar.setMode(KitchenPrinterStandIn::Mode::printing);
            printerBackAt = -1;
        }
        // The client's work is done: the server may close.
        if (day.client.done && !stopAsked) {
            QFile stop(QDir(day.server.profile.path()).filePath(QStringLiteral("stop")));
            ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
            stopAsked = true;
        }
        if (day.client.done && !day.server.running() && !day.server.done && day.server.restartAt < 0)
            day.server.restartAt = now;
    }
    ASSERT_TRUE(day.server.done && day.client.done)
        << "the day did not close in time; server said:\n"
        << day.server.errors.right(3000).toStdString() << "\nclient said:\n"
        << day.client.errors.right(3000).toStdString();
    day.store.setRefuseInvoices(false);
    const qint64 closedAt = day.clock.elapsed();
    for (Terminal* terminal : {&day.server, &day.client})
        if (terminal->process) terminal->process->waitForFinished(10000);
    // Tickets still on their way to the stand-ins.
    for (int i = 0; i < 20; ++i) vyk::test::processEventsWaiting(20);

    // The store's own records. An invoice is known by its amount and its
    // dishes: a client terminal never learns the code its server gave it.
    QHash<QString, int> onStore;
    std::map<QString, Decimal> paidPerTag;
    int storeInvoices = 0;
    for (const Json& invoice : day.store.invoices()) {
        if (textOf(json::member(invoice, "location_id")) != DemoStore::kRestaurantId) continue;
        ++storeInvoices;
        const Json& details = json::member(invoice, "details");
        const auto money = [&](const char* key) {
            return Decimal::tryParse(textOf(json::member(invoice, key))).value_or(Decimal(-1));
        };
        QStringList tags;
        // The day gives no discount or surcharge: an invoice is worth its
        // dishes at their prices, line by line and in all.
        Decimal dishesWorth;
        for (const Json& line : details.is_array() ? details : Json::array()) {
            const QString tag = textOf(json::member(line, "description"));
            const QString quantity = textOf(json::member(line, "quantity"));
            paidPerTag[tag] = paidPerTag[tag] + Decimal::tryParse(quantity).value_or(Decimal(0));
            tags << tag + QLatin1Char(':') + quantity;
            const auto lineMoney = [&](const char* key) {
                return Decimal::tryParse(textOf(json::member(line, key))).value_or(Decimal(-1));
            };
            const Decimal worth = lineMoney("price") * lineMoney("quantity");
            EXPECT_TRUE(lineMoney("amount") == worth)
                << "a line billed other than its price: " << tag.toStdString() << " billed "
                << lineMoney("amount").toString().toStdString() << " for " << worth.toString().toStdString();
            dishesWorth = dishesWorth + worth;
        }
        const QString key = invoiceKey(money("amount").toString(), tags);
        ++onStore[key];
        EXPECT_TRUE(money("amount") == dishesWorth) << "an invoice billed other than its dishes: " << key.toStdString()
                                                    << " for " << dishesWorth.toString().toStdString();
        EXPECT_EQ(money("pay_amount"), money("amount")) << key.toStdString();
        EXPECT_EQ(money("payment_by_cash") + money("payment_by_bank") - money("change_amount"), money("amount"))
            << "payments other than the amount: " << key.toStdString();
    }
    // Each invoice a terminal reported is on the store; the store holds no
    // more than kills between storing an invoice and saying so explain (the
    // dishes below tell a twice-stored invoice from two alike).
    const int kills = day.server.kills + day.client.kills;
    int unreported = 0;
    for (auto it = day.paid.cbegin(); it != day.paid.cend(); ++it) {
        EXPECT_GE(onStore.value(it.key()), day.paidTimes.value(it.key()))
            << "paid on a terminal, missing on the store: " << it.key().toStdString();
        EXPECT_EQ(Decimal::tryParse(it->paid), Decimal::tryParse(it->amount))
            << "paid other than its amount: " << it.key().toStdString();
    }
    for (auto it = onStore.cbegin(); it != onStore.cend(); ++it)
        unreported += std::max(0, it.value() - day.paidTimes.value(it.key()));
    EXPECT_LE(unreported, kills) << "invoices on the store no terminal reported";
    EXPECT_EQ(day.unmarkedBills, 0) << "provisional bills printed whose table was left unmarked";
    EXPECT_EQ(day.toldPaidElsewhereAfterLostReply, 0)
        << "a payment whose reply was lost told the waiter the table was paid on another terminal";
    // A payment sent again (its reply lost) prints its receipt once.
    for (const auto& [invoice, times] : day.receipts)
        EXPECT_EQ(times, 1) << "receipts of one invoice on one terminal: " << invoice.toStdString();

    // Each dish of the script paid exactly once; one of a bill cut short by a
    // kill whole or not at all.
    int dishes = 0;
    for (const auto& [tag, quantity] : day.planned) {
        const Decimal wanted = Decimal::tryParse(quantity).value_or(Decimal(0));
        const Decimal got = paidPerTag.count(tag) ? paidPerTag[tag] : Decimal(0);
        const QString bill = tag.section(QLatin1Char('-'), 0, 0);
        if (day.completedBills.contains(bill) && !(day.unsure.count(tag) && !day.saved.count(tag))) {
            EXPECT_EQ(got, wanted) << "dish " << tag.toStdString() << " of a finished bill paid " << got.toString().toStdString()
                                   << " of " << wanted.toString().toStdString();
        } else {
            EXPECT_TRUE(got == wanted || got == Decimal(0))
                << "dish " << tag.toStdString() << " of a bill cut short paid " << got.toString().toStdString() << " of "
                << wanted.toString().toStdString();
        }
        ++dishes;
    }
    for (const auto& [tag, quantity] : paidPerTag)
        EXPECT_TRUE(day.planned.count(tag)) << "a dish no script ordered: " << tag.toStdString();
    // What a terminal saw stored stays on its table until it is paid, once,
    // whatever the other terminal saved or paid meanwhile.
    for (const auto& [tag, quantity] : day.saved) {
        // Removed by the waiter who ordered it (a kill may have cut the bill
        // short before it said so): the dishes of the script judge it.
        if (day.cancelled.count(tag) || day.removing.count(tag)) continue;
        const Decimal got = paidPerTag.count(tag) ? paidPerTag[tag] : Decimal(0);
        EXPECT_EQ(got, Decimal::tryParse(quantity).value_or(Decimal(-1)))
            << "dish " << tag.toStdString() << " stored, then paid " << got.toString().toStdString();
    }
    for (const auto& [tag, quantity] : day.unsure) {
        const Decimal got = paidPerTag.count(tag) ? paidPerTag[tag] : Decimal(0);
        EXPECT_TRUE(got.isZero() || got == Decimal::tryParse(quantity).value_or(Decimal(-1)))
            << "dish " << tag.toStdString() << " paid " << got.toString().toStdString();
    }

    // The kitchen, read back: each ticket a terminal saw printed is in that
    // printer's hands byte for byte, and the printer took no other; a kill
    // between printing and saying so may add one each.
    const std::map<QString, const KitchenPrinterStandIn*> printers{{QStringLiteral("kitchen"), &day.kitchen},
                                                                   {QStringLiteral("bar"), &day.bar}};
    int unreportedTickets = 0;
    for (const auto& [name, printer] : printers) {
        const PrinterLedger ledger = day.ledgers.count(printer->port()) ? day.ledgers.at(printer->port()) : PrinterLedger{};
        std::map<QString, int> taken;
        for (const QByteArray& job : printer->jobs()) ++taken[ticketHash(job)];
        for (const auto& [hash, times] : ledger.tickets) {
            EXPECT_GE(taken[hash], times) << name.toStdString() << ": a ticket reported printed was never taken ("
                                          << hash.toStdString() << ")";
        }
        for (const auto& [hash, times] : taken) {
            const int reported = ledger.tickets.count(hash) ? ledger.tickets.at(hash) : 0;
            unreportedTickets += std::max(0, times - reported);
        }
        EXPECT_GE(static_cast<int>(printer->jobs().size()), ledger.count) << name.toStdString();
    }
    // (Direct printing sends to both printers at once.)
    EXPECT_LE(unreportedTickets, 2 * kills) << "tickets printed that no terminal reported";

    // Each printer that had a dish had it once per send: what each terminal
    // sent there of it nets to the quantity paid, nothing lost to a refused
    // print and nothing printed twice by a retry; and every dish paid reached
    // some printer. Only a bill cut short by a kill (between printing and
    // marking its dishes sent) may have had them printed again. Both
    // terminals sending one shared table at the same moment each print its
    // new dishes: nothing keeps two terminals' sends of one order apart, so
    // such a dish is counted, not failed. Each copy past the quantity paid is
    // told with the case that made it, and the cases are counted apart.
    int ticketMismatches = 0;
    int excusedMismatches = 0;
    int reprintedAfterRestart = 0;  ///< copies of dishes sent while the serving terminal was down
    std::map<ExtraCopyCause, int> extraCopies;
    const char* const roles[2] = {"server", "client"};
    for (const auto& [tag, quantity] : paidPerTag) {
        const bool finished = day.completedBills.contains(tag.section(QLatin1Char('-'), 0, 0));
        int& mismatches = finished ? ticketMismatches : excusedMismatches;
        bool somewhere = false;
        const auto handedOver = day.handedOver.find(tag);
        const bool sharedDelivery = handedOver != day.handedOver.end();
        for (const auto& [name, printer] : printers) {
            const auto ledger = day.ledgers.find(printer->port());
            if (ledger == day.ledgers.end()) continue;
            Decimal fromBoth(0);
            for (int sender = 0; sender < 2; ++sender) {
                const std::map<QString, Decimal>& bySender = ledger->second.net[sender];
                if (bySender.count(tag)) fromBoth = fromBoth + bySender.at(tag);
            }
            if (sharedDelivery) somewhere = somewhere || !fromBoth.isZero();
            for (int sender = 0; sender < 2 && !sharedDelivery; ++sender) {
                const std::map<QString, Decimal>& bySender = ledger->second.net[sender];
                const Decimal net = bySender.count(tag) ? bySender.at(tag) : Decimal(0);
                if (net.isZero()) continue;
                somewhere = true;
                if (net != quantity) {
                    ++mismatches;
                    std::fprintf(stderr, "%s had %s of dish %s from the %s, paid %s\n", qPrintable(name),
                                 qPrintable(net.toString()), qPrintable(tag), roles[sender],
                                 qPrintable(quantity.toString()));
                }
            }
            const auto prints = ledger->second.prints.find(tag);
            if (prints == ledger->second.prints.end()) continue;
            Decimal excused(0);
            for (ExtraCopy extra : extraKitchenCopies(prints->second, quantity)) {
                // After a Send half delivered, the Send the other terminal was
                // asked for (begun after it) may print only what it left.
                const RestaurantDay::HandOver over = sharedDelivery ? handedOver->second : RestaurantDay::HandOver{};
                if (sharedDelivery && extra.cause == ExtraCopyCause::sentByBothAtOnce && extra.asked &&
                    extra.sender != over.by && extra.repeatsAt >= 0 && extra.repeatsAt <= over.at)
                    extra.cause = ExtraCopyCause::unexplained;
                if (extra.cause != ExtraCopyCause::unexplained) excused = excused + extra.quantity;
                ++extraCopies[extra.cause];
                // The journal kept its marks over the kill: no copy is excused.
                if (day.sentWhileDown.count(tag)) ++reprintedAfterRestart;
                std::fprintf(stderr, "%s had %s more of dish %s from the %s: %s\n", qPrintable(name),
                             qPrintable(extra.quantity.toString()), qPrintable(tag), roles[extra.sender],
                             qPrintable(extraCopyText(extra)));
            }
            // Sent partly by each terminal: what the printer had from both is
            // at most what was paid, but for the copies the day's cases
            // explain (a terminal's print settings send a dish to both
            // printers, the store's routes to one: it may have had less).
            if (sharedDelivery && fromBoth - excused > quantity) {
                ++mismatches;
                std::fprintf(stderr, "%s had %s of dish %s from both terminals, paid %s\n", qPrintable(name),
                             qPrintable(fromBoth.toString()), qPrintable(tag), qPrintable(quantity.toString()));
            }
        }
        if (!somewhere && !quantity.isZero()) {
            ++mismatches;
            std::fprintf(stderr, "dish %s paid without a ticket\n", qPrintable(tag));
        }
    }
    EXPECT_EQ(ticketMismatches, 0) << "dishes of finished bills a printer had other than as paid";
    // A dish removed as its ticket printed: each printer that got it got its
    // cancellation, once.
    int cancellationMismatches = 0;
    int leftWithoutCancellation = 0;  ///< after a Send half delivered, told only
    const bool unmended = qEnvironmentVariableIsSet("RESTAURANT_DAY_UNMENDED");
    for (const QString& tag : day.cancelled) {
        if (!day.completedBills.contains(tag.section(QLatin1Char('-'), 0, 0))) continue;
        int& mismatches =
            day.cancelledAfterAHalfSend.count(tag) && !unmended ? leftWithoutCancellation : cancellationMismatches;
        for (const auto& [name, printer] : printers) {
            const auto ledger = day.ledgers.find(printer->port());
            if (ledger == day.ledgers.end()) continue;
            for (int sender = 0; sender < 2; ++sender) {
                const std::map<QString, Decimal>& bySender = ledger->second.net[sender];
                const Decimal net = bySender.count(tag) ? bySender.at(tag) : Decimal(0);
                if (net.isZero()) continue;
                ++mismatches;
                std::fprintf(stderr, "%s holds %s of dish %s removed as its ticket printed, from the %s\n",
                             qPrintable(name), qPrintable(net.toString()), qPrintable(tag), roles[sender]);
            }
        }
    }
    EXPECT_EQ(cancellationMismatches, 0) << "dishes removed as their ticket printed, not cancelled once";
    // ... and no printer had such a dish, or its cancellation, twice from
    // one run of a terminal (netting to nothing all the same).
    int cancellationRepeats = 0;
    for (const QString& tag : day.cancelled) {
        if (!day.completedBills.contains(tag.section(QLatin1Char('-'), 0, 0))) continue;
        for (const auto& [name, printer] : printers) {
            const auto ledger = day.ledgers.find(printer->port());
            if (ledger == day.ledgers.end()) continue;
            const auto prints = ledger->second.prints.find(tag);
            if (prints == ledger->second.prints.end()) continue;
            std::map<std::tuple<int, int, bool>, int> times;  // sender, its run, a cancellation
            for (const KitchenPrint& print : prints->second)
                if (!print.delta.isZero()) ++times[{print.sender, print.runs[print.sender], print.delta < Decimal(0)}];
            for (const auto& [which, count] : times) {
                if (count < 2) continue;
                ++cancellationRepeats;
                std::fprintf(stderr, "%s had dish %s %s %d times from one run of the %s\n", qPrintable(name),
                             qPrintable(tag), std::get<2>(which) ? "cancelled" : "ordered", count,
                             roles[std::get<0>(which)]);
            }
        }
    }
    EXPECT_EQ(cancellationRepeats, 0) << "a dish removed after its ticket printed, or its cancellation, printed twice";
    // A Pay by items pressed during a Send pays the part picked on its table, or nothing.
    EXPECT_TRUE(day.wrongPays.isEmpty()) << day.wrongPays.join(QLatin1Char('\n')).toStdString();
    // Pay and Cancel during a Send, a dish added after a save whose answer
    // was lost, a transfer kept for a table paid: as the terminals found them.
    EXPECT_TRUE(day.momentFaults.isEmpty()) << day.momentFaults.join(QLatin1Char('\n')).toStdString();
    // A dish sent while the serving terminal was out of reach, its terminal
    // killed then: on the table after the new start, paid once, printed once.
    for (const QString& tag : day.sentWhileDown) {
        const Decimal got = paidPerTag.count(tag) ? paidPerTag[tag] : Decimal(0);
        EXPECT_EQ(got, Decimal(1)) << "dish " << tag.toStdString()
                                   << " sent while the serving terminal was down, then a restart: paid "
                                   << got.toString().toStdString();
    }
    EXPECT_EQ(reprintedAfterRestart, 0)
        << "dishes sent while the serving terminal was down printed again after their terminal's restart";
    // Every transfer taken once.
    const QStringList transferFaults =
        day.transfers.faults([&day](const QString& bill) { return day.completedBills.contains(bill); });
    EXPECT_TRUE(transferFaults.isEmpty()) << transferFaults.join(QLatin1Char('\n')).toStdString();
    if (moments) {
        EXPECT_EQ(extraCopies[ExtraCopyCause::unexplained], 0)
            << "dishes a printer had again that neither case explains";
    }

    // Every dish paid reached the kitchen: the serving terminal's invoices
    // hold no line the kitchen has not printed in full.
    int invoicesOnServer = 0;
    for (const QString& payload :
         bareSqliteColumn(day.server.databasePath(), "SELECT payload FROM orders WHERE disp_status = '1'")) {
        const Json invoice = Json::parse(payload.toStdString(), nullptr, false);
        ++invoicesOnServer;
        const Json& details = json::member(invoice, "details");
        for (const Json& line : details.is_array() ? details : Json::array()) {
            EXPECT_EQ(Decimal::tryParse(textOf(json::member(line, "printedQuantity"))),
                      Decimal::tryParse(textOf(json::member(line, "quantity"))))
                << "paid before the kitchen had it: " << textOf(json::member(line, "description")).toStdString();
        }
    }
    EXPECT_EQ(invoicesOnServer, storeInvoices) << "the serving terminal's invoices and the store's differ";

    // The terminals' files: no open table, nothing waiting, sound.
    for (Terminal* terminal : {&day.server, &day.client}) {
        EXPECT_EQ(bareSqliteColumn(terminal->databasePath(), "PRAGMA integrity_check").value(0), QStringLiteral("ok"))
            << terminal->role.toStdString();
        EXPECT_EQ(bareSqliteColumn(terminal->databasePath(),
                                   "SELECT count(*) FROM sync_queue WHERE sync_status <> 'SUCCESS'")
                      .value(0),
                  QStringLiteral("0"))
            << terminal->role.toStdString() << " left uploads";
        EXPECT_EQ(bareSqliteColumn(terminal->databasePath(), "SELECT count(*) FROM orders WHERE disp_status = 'OPEN'")
                      .value(0),
                  QStringLiteral("0"))
            << terminal->role.toStdString() << " left open tables";
    }
    EXPECT_GE(static_cast<int>(day.completedBills.size()), bills) << "too few bills finished";

    std::printf("restaurant day: seed %u, %d bills asked per terminal%s, %lld finished, %lld invoices reported, "
                "%d on the store, %d dishes\n",
                seed, bills, moments ? " with the harder moments" : "", static_cast<long long>(day.completedBills.size()),
                static_cast<long long>(day.paid.size()), storeInvoices, dishes);
    std::printf("shared tables: %lld dishes seen stored, %d entries again after a refused save, %lld entered as the "
                "other terminal paid the table, %d payments put off for a dish the kitchen lacked\n",
                static_cast<long long>(day.saved.size()), day.enteredAgain, static_cast<long long>(day.unsure.size()),
                day.billsWithUnsentDishes);
    std::printf("dishes a printer had more often than paid: %d as both terminals sent one table at the same moment, "
                "%d as a terminal was killed between a print and its marks, %d that neither explains\n",
                extraCopies[ExtraCopyCause::sentByBothAtOnce], extraCopies[ExtraCopyCause::killedBeforeMarks],
                extraCopies[ExtraCopyCause::unexplained]);
    if (moments) {
        QStringList lost;
        for (const auto& [path, times] : day.repliesLost)
            lost << QString::fromLatin1(path.mid(path.lastIndexOf('/', path.size() - 2) + 1)) + QLatin1Char(' ') +
                        QString::number(times);
        std::printf("replies lost by the kind of write: %s\n", qPrintable(lost.join(QStringLiteral(", "))));
        std::printf("harder moments: %d taps on another table while the kitchen printed, %d joins of the other "
                    "shared table, %d shared tables paid as one last part by items, %d replies to the client's "
                    "writes lost after the serving terminal stored them, %d splits to another table while the "
                    "kitchen printed, %d provisional bills printed as the waiter tapped another table (%d left "
                    "unmarked), %d double taps on Send, %d screens made again as a ticket's marks waited, %d dishes "
                    "removed as their ticket printed (%zu removed)\n",
                    day.moments[QStringLiteral("switch")], day.moments[QStringLiteral("join")],
                    day.moments[QStringLiteral("lastpart")], day.relay ? day.relay->dropped() : 0,
                    day.moments[QStringLiteral("splitsend")], day.moments[QStringLiteral("print")],
                    day.unmarkedBills, day.moments[QStringLiteral("doublesend")], day.moments[QStringLiteral("visit")],
                    day.moments[QStringLiteral("cancel")], day.cancelled.size());
        std::printf(
            "and: %d Sends right after a split to another table, %d payments by items pressed during a "
            "Send, %d printed dishes removed while the way to the serving terminal was cut, %d bills printed "
            "as the other terminal was asked to edit the table (%d edits, %d seen meanwhile), %d times the serving "
            "terminal out of reach for over a minute, %d transfers as the other terminal was asked to join the "
            "table away (%d joined), %d Sends half delivered then a split (%d sent on by the other terminal)\n",
            day.moments[QStringLiteral("splitthensend")], day.moments[QStringLiteral("paysend")], day.network.blips,
            day.moments[QStringLiteral("billedit")], day.editedForTheOther, day.billsEditedWhilePrinting,
            day.network.downs, day.moments[QStringLiteral("keptpay")], day.joinedAwayForATransfer,
            day.moments[QStringLiteral("halfsend")], day.sentForTheOther);
    }
    if (moments) {
        std::printf(
            "and: %d Pays pressed during a Send, %d Cancels pressed during a Send, %d dishes added after a "
            "save whose answer was lost (%d dropped, %d times told of another terminal's change), %d transfers "
            "kept for "
            "a table then paid (%d joined with another keeping one, refused), %d dishes sent back and ordered again "
            "while the serving terminal was out of reach, %d dishes sent while it was down before a kill and a new "
            "start; %d dishes of orders cancelled during a Send a printer refused left with a printer without "
            "their cancellation\n",
            day.moments[QStringLiteral("payduringsend")], day.moments[QStringLiteral("cancelduringsend")],
            day.moments[QStringLiteral("lostsave")], day.droppedAfterALostAnswer, day.toldOfAnotherAfterALostAnswer,
            day.moments[QStringLiteral("keptrest")], day.moments[QStringLiteral("keptjoin")],
            day.moments[QStringLiteral("sentback")], static_cast<int>(day.sentWhileDown.size()),
            leftWithoutCancellation);
    }
    std::printf("transfers: %zu made, %zu claimed (%d away from where they were made), %zu for orders open nowhere\n",
                day.transfers.transfers.size(), day.transfers.claims.size(), day.transfers.keptElsewhere(),
                day.transfers.gone.size());
    std::printf("faults: %d server kills (%d while the client saved), %d client kills, %d leftover tables paid on "
                "restart, %d errors shown to waiters, %d bar hang-ups, %d kitchen send failures reported\n",
                day.server.kills, day.serverKilledWhileClientSaved, day.client.kills, day.leftovers, day.actionErrors,
                day.bar.hungUp(), day.printFailuresReported);
    std::printf("kitchen tickets: kitchen %lld, bar %lld (%d routed, %d taken unreported, %d dishes of bills cut short "
                "printed other than paid), routing read %d "
                "times; %.1f bills per minute over %.1f min\n",
                static_cast<long long>(day.kitchen.jobs().size()), static_cast<long long>(day.bar.jobs().size()),
                day.routedTickets, unreportedTickets, excusedMismatches, day.routingReloads,
                closedAt > 0 ? static_cast<double>(day.completedBills.size()) * 60000.0 / static_cast<double>(closedAt)
                             : 0.0,
                static_cast<double>(closedAt) / 60000.0);
}

}  // namespace
}  // namespace vyk::test
