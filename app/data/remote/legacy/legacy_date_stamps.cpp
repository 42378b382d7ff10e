/*
 * Turns the calendar fields of a DateTime into digit stamps without separators, the longer stamp
 * being the shorter one with the time appended.
 */
#include "data/remote/legacy/legacy_date_stamps.h"

#include "domain/date_time.h"

namespace vyk {

namespace {

void appendTwoDigits(QString& out, int value) {
    // Pads without cutting: 3 becomes "03" and 12 stays "12".
    out += QString::number(value).rightJustified(2, u'0');
}

}  // namespace

QString _yyyymmdd(const DateTime& value) {
    const auto f = value.fields();
    QString out = QString::number(f.year);
    appendTwoDigits(out, f.month);
    appendTwoDigits(out, f.day);
    return out;
}

QString _yyyymmddhhmmss(const DateTime& value) {
    const auto f = value.fields();
    QString out = _yyyymmdd(value);
    appendTwoDigits(out, f.hour);
    appendTwoDigits(out, f.minute);
    appendTwoDigits(out, f.second);
    return out;
}

}  // namespace vyk
