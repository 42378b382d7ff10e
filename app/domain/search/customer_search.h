#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "domain/catalog/customer.h"

namespace vyk {

/// The search keys of one customer, computed once per customer record.
struct CustomerSearchKeys {
    /// vnSearchKey of code, name, phone, landline and address, joined by U+0001.
    QString text{};
    /// Phone keys of the phone and the landline (empty ones dropped), joined by U+0001.
    QString phone{};

    static CustomerSearchKeys of(const Customer& customer);
};

/// A customer search query, folded once: its text key and, when it looks
/// like a phone number, its phone key.
class CustomerSearchQuery {
public:
    CustomerSearchQuery() = default;
    explicit CustomerSearchQuery(const QString& query);

    const QString& query() const { return _query; }
    const QString& key() const { return _key; }
    const QString& phoneKey() const { return _phoneKey; }

    /// An empty query matches everyone; otherwise the text key must contain
    /// the query key, or the phone key the query's phone key. So "987654"
    /// finds the phone 0987 654 321 and "cua hang" the name Cửa Hàng Hoa.
    bool matches(const CustomerSearchKeys& keys) const;

private:
    QString _query{};
    QString _key{};
    QString _phoneKey{};
};

/// One-off check of one customer. The query is folded again only when it
/// differs from the previous call's (UI thread only); the customer's keys are
/// computed on every call, so searching lists goes through CustomerSearchIndex.
bool customerMatchesSearch(const Customer& customer, const QString& query);

/// The phone to show: the mobile phone trimmed, else the landline trimmed,
/// else nullopt.
std::optional<QString> customerDisplayPhone(const Customer& customer);

/// A customer list with the search keys of every customer kept beside it.
/// Cheap to copy: copies share the list and the keys. Held in chunks, so a
/// patched index shares every chunk the patch did not touch.
class CustomerSearchIndex {
public:
    /// One listed customer with its keys; indexes built from one another
    /// share their entries.
    struct Entry {
        Customer customer;
        CustomerSearchKeys keys;
    };
    using EntryPtr = std::shared_ptr<const Entry>;
    static EntryPtr entryOf(Customer customer);

    CustomerSearchIndex();
    /// The customers in the order given.
    explicit CustomerSearchIndex(std::vector<Customer> customers);
    /// The entries in the order given.
    explicit CustomerSearchIndex(std::vector<EntryPtr> entries);

    std::size_t size() const;
    const Customer& customer(std::size_t index) const;
    const CustomerSearchKeys& keys(std::size_t index) const;
    const EntryPtr& entry(std::size_t index) const;
    /// The customers in list order, copied.
    std::vector<Customer> customers() const;

    /// Indexes of the customers the query matches, in list order; at most
    /// `limit` when it is given.
    std::vector<std::size_t> matching(const CustomerSearchQuery& query,
                                      std::optional<std::size_t> limit = std::nullopt) const;

    /// For a list in the database's name order: a new index without the
    /// entries `gone` (found by identity) and with `added` placed after every
    /// entry of the same name, as the database would list a row it has just
    /// been given. The other entries are shared, not copied; this index is
    /// left as it was, so a reader holding it keeps a consistent list.
    CustomerSearchIndex patched(const std::vector<EntryPtr>& gone, std::vector<EntryPtr> added) const;

    /// How many entries from `at` here and `otherAt` in `other` on are the
    /// same (or before them, going `backward`), up to `limit`. Parts the two
    /// share by being patched from one another are passed over whole, so
    /// comparing a list with its patched self costs little.
    std::size_t sameRun(const CustomerSearchIndex& other, std::size_t at, std::size_t otherAt, std::size_t limit,
                        bool backward = false) const;

private:
    struct Data;
    std::shared_ptr<const Data> _data;
};

/// The order SQLite gives text without a collation (bytes of UTF-8, which is
/// code point order): true when `a` comes before `b`.
bool customerNameBefore(const QString& a, const QString& b);

}  // namespace vyk
