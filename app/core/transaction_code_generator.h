#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "domain/date_time.h"

namespace vyk {
namespace db {
class PosDatabase;
}

/// The next invoice code as shown before it is taken.
struct InvoiceCodePreview {
    QString code;
    bool fromServer = false;  ///< the server previewed it (made unique locally)

    bool operator==(const InvoiceCodePreview&) const = default;
};

/// Document codes: kind ("DH" order, "BL" invoice), the local date yyMMdd,
/// the POS token and a running number of at least five digits, joined by
/// ".". The number is counted in the database per store and per prefix.
class TransactionCodeGenerator {
public:
    using Clock = std::function<DateTime()>;
    /// How many taken codes a new local code steps over before giving up.
    static constexpr int kMaxTakenSkips = 1000;

    TransactionCodeGenerator(db::PosDatabase& database, std::int64_t posToken, Clock clock = &DateTime::now);

    std::int64_t posToken() const { return _posToken; }

    /// The next order code; `skip` moves the counter on first (negative: 0).
    QString nextOrderCode(const QString& locationId, std::int64_t skip = 0) const;
    QString nextInvoiceCode(const QString& locationId, std::int64_t skip = 0) const;
    /// What the next nextInvoiceCode would give; stores nothing.
    QString previewInvoiceCode(const QString& locationId) const;
    /// The next invoice code that no other stored document bears: a taken
    /// number is passed over (at most kMaxTakenSkips times).
    QString nextFreeInvoiceCode(const QString& locationId, const QString& documentId) const;
    QString nextFreeOrderCode(const QString& locationId, const QString& documentId) const;

    QString orderPrefix() const;
    QString invoicePrefix() const;

private:
    QString prefix(const QString& kind) const;
    QString next(const QString& kind, const QString& locationId, std::int64_t skip) const;
    QString nextFree(const QString& kind, const QString& locationId, const QString& documentId) const;

    db::PosDatabase& _database;
    std::int64_t _posToken;
    Clock _clock;
};

/// The code with its last part (after the last ".") increased by one, padded
/// to the part's length; none when that part is empty or not a number.
std::optional<QString> nextSequenceOf(const QString& code);

/// A code that no other stored document bears, moving on by nextSequenceOf
/// while taken (at most 1000 checks); none when no free code was found, so
/// the caller falls back to a local code rather than reuse a taken one.
std::optional<QString> uniqueServerInvoiceCode(db::PosDatabase& database, const QString& code,
                                               const QString& documentId);

}  // namespace vyk
