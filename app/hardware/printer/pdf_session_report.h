#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPageLayout>
#include <QString>

namespace vyk {

class Decimal;
struct SessionSummary;

/// The end-of-shift report as a one-page A4 or A5 PDF, in the current
/// interface language.
class PdfSessionReport {
public:
    static QByteArray build(const SessionSummary& summary, const QDateTime& endTime, const Decimal& countedCash,
                            const QString& employeeName, const QPageLayout& format, const QDateTime& startTime,
                            const QString& storeName);

    /// dd/MM/yyyy HH:mm, the year unpadded, no seconds.
    static QString _dt(const QDateTime& value);
};

}  // namespace vyk
