/*
 * Builds document codes from a prefix (kind, local date, POS token) and a running number that the
 * database counts under that same prefix. The kind-specific methods choose "DH" or "BL" and pass
 * on to next, or to nextFree when the code must not clash with a stored document. The functions
 * after the class need no counter: they move a code received as text forward by its own last
 * digits.
 */
#include "core/transaction_code_generator.h"

#include "data/local/order_adoption.h"
#include "data/local/pos_database.h"
#include "domain/log.h"

namespace vyk {
namespace {

constexpr int kMaxServerCodeChecks = 1000;

QString paddedTwoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Five is a minimum width, not a limit: 42 gives "00042", while 123456 is printed whole.
QString padded(std::int64_t number) {
    return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

}  // namespace

TransactionCodeGenerator::TransactionCodeGenerator(db::PosDatabase& database, std::int64_t posToken, Clock clock)
    : _database(database), _posToken(posToken), _clock(std::move(clock)) {}

// Reads the clock on every call, so the prefix changes at local midnight. Year 2031, month 4, day
// 9 and token 7 give "BL.310409.7." for kind "BL".
QString TransactionCodeGenerator::prefix(const QString& kind) const {
    const auto day = _clock().toLocal().fields();
    return kind + '.' + paddedTwoDigits(day.year % 100) + paddedTwoDigits(day.month) + paddedTwoDigits(day.day) + '.' +
           QString::number(_posToken) + '.';
}

QString TransactionCodeGenerator::orderPrefix() const {
    return prefix(QStringLiteral("DH"));
}

QString TransactionCodeGenerator::invoicePrefix() const {
    return prefix(QStringLiteral("BL"));
}

// The prefix is built once and serves as both counter key and visible text, so the two cannot
// disagree if midnight passes in between.
QString TransactionCodeGenerator::next(const QString& kind, const QString& locationId, std::int64_t skip) const {
    const QString head = prefix(kind);
    return head + padded(_database.nextTransactionCode(locationId, head, skip));
}

QString TransactionCodeGenerator::nextOrderCode(const QString& locationId, std::int64_t skip) const {
    return next(QStringLiteral("DH"), locationId, skip);
}

QString TransactionCodeGenerator::nextInvoiceCode(const QString& locationId, std::int64_t skip) const {
    return next(QStringLiteral("BL"), locationId, skip);
}

QString TransactionCodeGenerator::previewInvoiceCode(const QString& locationId) const {
    const QString head = invoicePrefix();
    return head + padded(_database.peekTransactionCode(locationId, head));
}

// Each round draws a fresh number from the counter, so numbers found taken are used up and later
// calls do not meet them again.
QString TransactionCodeGenerator::nextFree(const QString& kind, const QString& locationId,
                                           const QString& documentId) const {
    OrderAdoption documents(_database);
    QString code = next(kind, locationId, 0);
    for (int skips = 0; skips < kMaxTakenSkips && documents.isDocCodeTaken(code, documentId); ++skips) {
        log::warn(QStringLiteral("core"), QStringLiteral("local document code taken, moving on: ") + code);
        code = next(kind, locationId, 0);
    }
    return code;
}

QString TransactionCodeGenerator::nextFreeInvoiceCode(const QString& locationId, const QString& documentId) const {
    return nextFree(QStringLiteral("BL"), locationId, documentId);
}

QString TransactionCodeGenerator::nextFreeOrderCode(const QString& locationId, const QString& documentId) const {
    return nextFree(QStringLiteral("DH"), locationId, documentId);
}

// Only the last part changes: "BL.7.00099" gives "BL.7.00100", and "99" grows to "100". Without a
// "." the head is empty and the whole text is the number.
std::optional<QString> nextSequenceOf(const QString& code) {
    const qsizetype dot = code.lastIndexOf('.');
    const QString head = code.left(dot + 1);
    const QString last = code.mid(dot + 1);
    if (last.isEmpty()) return std::nullopt;
    for (QChar c : last) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    bool ok = false;
    const qulonglong number = last.toULongLong(&ok);
    // Digits alone are not enough: a part too large for 64 bits also ends here.
    if (!ok) return std::nullopt;
    return head + QStringLiteral("%1").arg(number + 1, static_cast<int>(last.size()), 10, QLatin1Char('0'));
}

std::optional<QString> uniqueServerInvoiceCode(db::PosDatabase& database, const QString& code,
                                               const QString& documentId) {
    OrderAdoption documents(database);
    QString candidate = code;
    // The check comes before the step, so a code that is already free returns unchanged.
    for (int checks = 0; checks < kMaxServerCodeChecks; ++checks) {
        if (!documents.isDocCodeTaken(candidate, documentId)) return candidate;
        auto next = nextSequenceOf(candidate);
        if (!next) return std::nullopt;
        candidate = *next;
    }
    return std::nullopt;
}

}  // namespace vyk
