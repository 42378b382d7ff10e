#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QDateTime;

namespace vyk {

class DateTime;

/// Formats instants with one date pattern for one interface locale.
/// Cheap to copy; formatters are shared.
class DateFormatter {
public:
    /// The pattern in use, in CLDR pattern syntax ("dd/MM/yyyy", "M/d/y HH:mm").
    QString pattern() const;
    /// The value in its own zone (UTC or local wall time).
    QString format(const DateTime& value) const;
    QString format(const QDateTime& value) const;

    struct Impl;
    explicit DateFormatter(std::shared_ptr<const Impl> impl) : _impl(std::move(impl)) {}

private:
    std::shared_ptr<const Impl> _impl;
};

// Formatters by the interface locale ("vi", "en", "fr", ...): Vietnamese (any
// name starting with "vi", any case) uses fixed day-first patterns; other
// locales take their numeric date and 24-hour times from ICU's pattern
// generator, and the fixed patterns when ICU gives none.

/// "dd/MM/yyyy" or the locale's numeric date.
DateFormatter dayFormat(const QString& localeName);
/// The date, a blank, hour and minute.
DateFormatter dateTimeFormat(const QString& localeName);
/// The date, a blank, hour, minute and second.
DateFormatter dateTimeSecFormat(const QString& localeName);

/// The locale's best pattern for each ICU skeleton ("yMd", "Hms"), joined by
/// blanks, for every locale Vietnamese included; "dd/MM/yyyy HH:mm:ss" when
/// ICU gives none.
DateFormatter skeletonFormat(const QString& localeName, const QStringList& skeletons);

}  // namespace vyk
