#pragma once

// Why a kitchen printer had a dish more often than it was paid. Each print of
// a dish is kept with the terminal that sent it and that terminal's run (a
// kill and a new start begin the next run); a print that takes the printer
// past the quantity paid is an extra copy, and the prints before it tell
// which of the day's cases made it:
//   - both terminals sent the dish's table at the same moment: the other
//     terminal had printed it, and neither it nor the serving terminal (which
//     stores the marks) was killed since;
//   - a terminal was killed between a print and its marks: the same terminal
//     printed it in an earlier run, or the other one did and it or the
//     serving terminal was killed since (whatever the same terminal printed
//     of the dish in this run: another part of it, split to another table);
//   - neither: the same terminal printed it twice in one run, its marks lost.
// Prints of one order line repeat each other; another line with the dish's
// tag is another part of it (split to another table). When the tag alone
// leaves a copy unexplained, the copy is matched by line instead: with an
// earlier print of its own line, or, when it has none (it only took the
// printer past the quantity), the latest earlier print that has one.
#include <QString>
#include <optional>
#include <vector>

#include "domain/decimal.h"

namespace vyk::test {

/// One dish on one ticket a terminal reported printed, with where both
/// terminals stood when it was told.
struct KitchenPrint {
    int sender = 0;  ///< 0 the serving terminal, 1 the client
    Decimal delta;
    bool routed = false;              ///< by the store's routes, not the print settings
    int runs[2] = {0, 0};             ///< each terminal's start at the time
    bool killed[2] = {false, false};  ///< each terminal's run ended by a kill
    qint64 at = 0;                    ///< when it was told, on the day's clock
    bool asked = false;               ///< printed by a Send the other terminal asked for
    QString line;                     ///< the order line printed (a part split off has a line of its own)
};

enum class ExtraCopyCause { sentByBothAtOnce, killedBeforeMarks, unexplained };

struct ExtraCopy {
    int sender = 0;
    Decimal quantity;
    ExtraCopyCause cause = ExtraCopyCause::unexplained;
    bool serverKilledBetween = false;  ///< since the print it repeats
    bool routingTurnedOn = false;      ///< the print it repeats went by the print settings, this one by route
    qint64 at = 0;                     ///< when the extra copy was told
    qint64 repeatsAt = -1;             ///< when the print it repeats was told, if any
    bool asked = false;                ///< printed by a Send the other terminal asked for
};

namespace detail {

inline bool onOneLine(const KitchenPrint& a, const KitchenPrint& b) {
    return !a.line.isEmpty() && a.line == b.line;
}

/// The latest print before `before` by `sender` (of the line of
/// `prints[before]` only when `byLine`).
inline const KitchenPrint* latestPrint(const std::vector<KitchenPrint>& prints, std::size_t before, int sender,
                                       bool byLine) {
    for (std::size_t j = before; j-- > 0;)
        if (prints[j].sender == sender && prints[j].delta > Decimal(0) &&
            (!byLine || onOneLine(prints[j], prints[before])))
            return &prints[j];
    return nullptr;
}

/// Why `prints[repeat]` repeats an earlier print: among that terminal's
/// and the other's earlier prints (of its own line only when `byLine`).
inline void explainRepeat(const std::vector<KitchenPrint>& prints, std::size_t repeat, bool byLine, ExtraCopy& extra) {
    const KitchenPrint& print = prints[repeat];
    const auto killedSince = [&](const KitchenPrint& then, int terminal) {
        return then.runs[terminal] != print.runs[terminal] || print.killed[terminal];
    };
    const int self = print.sender;
    const int other = 1 - self;
    const KitchenPrint* theirs = latestPrint(prints, repeat, other, byLine);
    const KitchenPrint* own = latestPrint(prints, repeat, self, byLine);
    extra.cause = ExtraCopyCause::unexplained;
    // The same terminal's earlier print in this run may be of another part
    // of the dish (split to another table); the other terminal's, with a
    // kill since, is the one a lost mark repeats.
    const bool theirsLostToAKill = theirs && (killedSince(*theirs, other) || killedSince(*theirs, 0));
    if (own && own->runs[self] == print.runs[self] && theirsLostToAKill) {
        extra.repeatsAt = theirs->at;
        extra.serverKilledBetween = killedSince(*theirs, 0);
        extra.cause = ExtraCopyCause::killedBeforeMarks;
    } else if (own) {
        extra.repeatsAt = own->at;
        extra.serverKilledBetween = killedSince(*own, 0);
        extra.routingTurnedOn = !own->routed && print.routed;
        if (own->runs[self] != print.runs[self]) extra.cause = ExtraCopyCause::killedBeforeMarks;
    } else if (theirs) {
        extra.repeatsAt = theirs->at;
        extra.serverKilledBetween = killedSince(*theirs, 0);
        extra.cause = killedSince(*theirs, other) || extra.serverKilledBetween ? ExtraCopyCause::killedBeforeMarks
                                                                               : ExtraCopyCause::sentByBothAtOnce;
    }
}

/// The print a copy at `copy` stands for when matched by line: itself when
/// its line was printed before, else the latest earlier print whose line
/// was; none when no line was printed twice.
inline std::optional<std::size_t> repeatOfALine(const std::vector<KitchenPrint>& prints, std::size_t copy) {
    const auto printedBefore = [&](std::size_t k) {
        return latestPrint(prints, k, 0, true) || latestPrint(prints, k, 1, true);
    };
    for (std::size_t k = copy + 1; k-- > 0;)
        if (prints[k].delta > Decimal(0) && printedBefore(k)) return k;
    return std::nullopt;
}

}  // namespace detail

/// The extra copies among `prints` (in the order they were told) of a dish
/// paid `paid` times, each with its cause.
inline std::vector<ExtraCopy> extraKitchenCopies(const std::vector<KitchenPrint>& prints, const Decimal& paid) {
    std::vector<ExtraCopy> extras;
    Decimal had(0);
    for (std::size_t i = 0; i < prints.size(); ++i) {
        const KitchenPrint& print = prints[i];
        had = had + print.delta;
        if (!(print.delta > Decimal(0)) || !(had > paid)) continue;
        const Decimal over = had - paid;
        ExtraCopy extra{print.sender, over < print.delta ? over : print.delta, ExtraCopyCause::unexplained};
        extra.at = print.at;
        extra.asked = print.asked;
        detail::explainRepeat(prints, i, false, extra);
        if (extra.cause == ExtraCopyCause::unexplained) {
            if (const std::optional<std::size_t> repeat = detail::repeatOfALine(prints, i)) {
                ExtraCopy byLine = extra;
                detail::explainRepeat(prints, *repeat, true, byLine);
                if (byLine.cause != ExtraCopyCause::unexplained) {
                    byLine.sender = prints[*repeat].sender;
                    byLine.at = prints[*repeat].at;
                    byLine.asked = prints[*repeat].asked;
                    extra = byLine;
                }
            }
        }
        extras.push_back(extra);
    }
    return extras;
}

inline QString extraCopyText(const ExtraCopy& extra) {
    switch (extra.cause) {
        case ExtraCopyCause::sentByBothAtOnce:
            return QStringLiteral("both terminals sent its table at the same moment");
        case ExtraCopyCause::killedBeforeMarks:
            return QStringLiteral("a terminal was killed between printing it and storing its marks");
        case ExtraCopyCause::unexplained:
            break;
    }
    QString text = QStringLiteral("printed again by the same run of that terminal");
    if (extra.serverKilledBetween)
        text += QStringLiteral(", which had lost its marks while the serving terminal was restarted");
    if (extra.routingTurnedOn)
        text += QStringLiteral(", first by the print settings, then by route once the store turned routing on");
    return text + QStringLiteral(": neither case explains it");
}

}  // namespace vyk::test
