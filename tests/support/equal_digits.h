#pragma once

// Whether a font draws every digit in one width (tabular figures): a run of
// four of each digit takes the same advance.
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QtGlobal>

namespace vyk::test {

inline bool digitsOfOneWidth(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zeros = metrics.horizontalAdvance(QStringLiteral("0000"));
    for (QChar digit = u'1'; digit <= u'9'; digit = QChar(digit.unicode() + 1)) {
        if (qAbs(metrics.horizontalAdvance(QString(4, digit)) - zeros) > 0.01) return false;
    }
    return true;
}

}  // namespace vyk::test
