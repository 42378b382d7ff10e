#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace vyk {

class AppLocalizations;
class Decimal;
struct SessionProductLine;
struct SessionSummary;

/// One labelled amount of the shift slip.
struct SessionSlipLine {
    QString label;
    QString value;
    bool bold = false;

    /// label=value
    QString text() const { return label + u'=' + value; }
};

/// A titled group of lines; an absent line prints as an empty line.
struct SessionSlipSection {
    QString title;
    std::vector<std::optional<SessionSlipLine>> lines;
};

/// The products sold in the shift: captions and (position, name, quantity) rows.
struct SessionSlipProducts {
    struct Row {
        QString position;
        QString name;
        QString quantity;
    };
    Row header;
    std::vector<Row> rows;
};

/// The end-of-shift report's content, for the thermal slip and the PDF report.
struct SessionSlip {
    struct Signatures {
        QString caption;
        QString outgoing;
        QString incoming;
    };

    QString title;
    QString locationName;
    std::vector<SessionSlipLine> headerLines;
    std::vector<SessionSlipSection> sections;
    Signatures signatures;
    std::optional<SessionSlipProducts> products;

    /// The receipt printer's slip; products only when rows are given.
    static SessionSlip thermal(const SessionSummary& summary, const Decimal& countedCash, const QString& employeeName,
                               const QString& endTime, const AppLocalizations& l, const QString& storeName,
                               const std::vector<SessionProductLine>& productRows, const QString& startTime);
    /// The A4/A5 report's content; never any products.
    static SessionSlip sheet(const SessionSummary& summary, const Decimal& countedCash, const QString& employeeName,
                             const QString& endTime, const AppLocalizations& l, const QString& storeName,
                             const QString& startTime);
};

}  // namespace vyk
