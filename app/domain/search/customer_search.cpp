#include "domain/search/customer_search.h"

#include "domain/search/vn_search_key.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace vyk {

namespace {
constexpr char16_t kSeparator = u'\u0001';
/// Ends every key in the joined text; no search key of typed text holds it.
constexpr char16_t kCustomerKeyEnd = u'\0';

/// A 256-bit summary of the characters and character pairs of a customer's
/// keys: a query can only occur where every bit of its own summary is set,
/// which rules out most customers before any text is compared.
using CustomerKeySummary = std::array<quint64, 4>;

void addToCustomerSummary(CustomerKeySummary& summary, std::uint32_t value) {
    const std::uint32_t bit = (value * 2654435761u) >> 24;  // 0..255
    summary[bit >> 6] |= quint64(1) << (bit & 63);
}

void summariseCustomerKey(CustomerKeySummary& summary, QStringView key) {
    for (qsizetype i = 0; i < key.size(); ++i) {
        const std::uint32_t c = key[i].unicode();
        addToCustomerSummary(summary, c);
        if (i + 1 < key.size()) addToCustomerSummary(summary, (c << 16) ^ key[i + 1].unicode() ^ 0x9E37u);
    }
}

bool coversCustomerSummary(const CustomerKeySummary& keys, const CustomerKeySummary& query) {
    return (keys[0] & query[0]) == query[0] && (keys[1] & query[1]) == query[1] && (keys[2] & query[2]) == query[2] &&
           (keys[3] & query[3]) == query[3];
}

std::u16string_view customerKeyView(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}
}  // namespace

struct CustomerSearchIndex::Data {
    explicit Data(std::vector<EntryPtr> list) : entries(std::move(list)) {
        keys.reserve(entries.size());
        for (const EntryPtr& entry : entries) keys.push_back(entry->keys);
    }
    Data(std::vector<EntryPtr> list, std::vector<CustomerSearchKeys> listKeys)
        : entries(std::move(list)), keys(std::move(listKeys)) {}
    std::vector<EntryPtr> entries;
    /// Copies of the entries' keys side by side, for the filter's tight loop.
    std::vector<CustomerSearchKeys> keys;

    /// Every customer's text key and phone key, each followed by
    /// kCustomerKeyEnd, one customer after the other: searching contiguous
    /// text is much faster than visiting every key's own buffer. Laid out on
    /// the first search, since a list patched after a write may never be
    /// searched.
    struct Joined {
        struct Span {
            std::size_t begin = 0;
            std::size_t phone = 0;  ///< where the phone key begins
            std::size_t end = 0;
        };
        QString text;
        std::vector<Span> spans;
        std::vector<CustomerKeySummary> summaries;
    };
    const Joined& joined() const {
        std::call_once(_joinedOnce, [this] {
            std::size_t length = 0;
            for (const CustomerSearchKeys& key : keys) length += std::size_t(key.text.size() + key.phone.size()) + 2;
            _joined.text.reserve(qsizetype(length));
            _joined.spans.reserve(keys.size());
            _joined.summaries.reserve(keys.size());
            for (const CustomerSearchKeys& key : keys) {
                Joined::Span span;
                span.begin = std::size_t(_joined.text.size());
                _joined.text += key.text;
                _joined.text += kCustomerKeyEnd;
                span.phone = std::size_t(_joined.text.size());
                _joined.text += key.phone;
                _joined.text += kCustomerKeyEnd;
                span.end = std::size_t(_joined.text.size());
                _joined.spans.push_back(span);
                CustomerKeySummary summary{};
                summariseCustomerKey(summary, key.text);
                summariseCustomerKey(summary, key.phone);
                _joined.summaries.push_back(summary);
            }
        });
        return _joined;
    }

private:
    mutable std::once_flag _joinedOnce;
    mutable Joined _joined;
};

CustomerSearchKeys CustomerSearchKeys::of(const Customer& customer) {
    const QString parts[] = {
        customer.customerCode.value_or(QString()),  customer.customerName,
        customer.customerPhone.value_or(QString()), customer.landline.value_or(QString()),
        customer.address.value_or(QString()),
    };
    CustomerSearchKeys keys;
    for (const QString& part : parts) {
        if (&part != &parts[0]) keys.text += kSeparator;
        keys.text += vnSearchKey(part);
    }
    for (const auto& phone : {customer.customerPhone, customer.landline}) {
        const QString key = vnPhoneKey(phone.value_or(QString()));
        if (key.isEmpty()) continue;
        if (!keys.phone.isEmpty()) keys.phone += kSeparator;
        keys.phone += key;
    }
    return keys;
}

CustomerSearchQuery::CustomerSearchQuery(const QString& query)
    : _query(query), _key(vnSearchKey(query.trimmed())), _phoneKey(vnPhoneKey(_key)) {}

bool CustomerSearchQuery::matches(const CustomerSearchKeys& keys) const {
    if (_key.isEmpty()) return true;
    if (keys.text.contains(_key)) return true;
    return !_phoneKey.isEmpty() && keys.phone.contains(_phoneKey);
}

bool customerMatchesSearch(const Customer& customer, const QString& query) {
    thread_local CustomerSearchQuery last;
    if (last.query() != query) last = CustomerSearchQuery(query);
    return last.matches(CustomerSearchKeys::of(customer));
}

std::optional<QString> customerDisplayPhone(const Customer& customer) {
    for (const auto& phone : {customer.customerPhone, customer.landline}) {
        const QString trimmed = phone.value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return std::nullopt;
}

CustomerSearchIndex::EntryPtr CustomerSearchIndex::entryOf(Customer customer) {
    CustomerSearchKeys keys = CustomerSearchKeys::of(customer);
    return std::make_shared<const Entry>(Entry{std::move(customer), std::move(keys)});
}

CustomerSearchIndex::CustomerSearchIndex() : CustomerSearchIndex(std::vector<EntryPtr>()) {}

CustomerSearchIndex::CustomerSearchIndex(std::vector<Customer> customers) {
    std::vector<EntryPtr> entries;
    entries.reserve(customers.size());
    for (Customer& customer : customers) entries.push_back(entryOf(std::move(customer)));
    _data = std::make_shared<const Data>(std::move(entries));
}

CustomerSearchIndex::CustomerSearchIndex(std::vector<EntryPtr> entries)
    : _data(std::make_shared<const Data>(std::move(entries))) {}

std::size_t CustomerSearchIndex::size() const {
    return _data->entries.size();
}

const Customer& CustomerSearchIndex::customer(std::size_t index) const {
    return _data->entries.at(index)->customer;
}

const CustomerSearchKeys& CustomerSearchIndex::keys(std::size_t index) const {
    return _data->keys.at(index);
}

const CustomerSearchIndex::EntryPtr& CustomerSearchIndex::entry(std::size_t index) const {
    return _data->entries.at(index);
}

std::vector<Customer> CustomerSearchIndex::customers() const {
    std::vector<Customer> list;
    list.reserve(_data->entries.size());
    for (const EntryPtr& entry : _data->entries) list.push_back(entry->customer);
    return list;
}

std::vector<std::size_t> CustomerSearchIndex::matching(const CustomerSearchQuery& query,
                                                       std::optional<std::size_t> limit) const {
    std::vector<std::size_t> result;
    const std::vector<CustomerSearchKeys>& keys = _data->keys;
    const std::size_t cap = limit.value_or(keys.size());
    const QString& key = query.key();
    const QString& phoneKey = query.phoneKey();
    if (key.isEmpty() || key.contains(kCustomerKeyEnd) || phoneKey.contains(kCustomerKeyEnd)) {
        // An empty query, or one that cannot come from typed text: key by key.
        for (std::size_t i = 0; i < keys.size() && result.size() < cap; ++i)
            if (query.matches(keys[i])) result.push_back(i);
        return result;
    }
    const Data::Joined& joined = _data->joined();
    CustomerKeySummary keySummary{};
    summariseCustomerKey(keySummary, key);
    CustomerKeySummary phoneSummary{};
    summariseCustomerKey(phoneSummary, phoneKey);
    const std::u16string_view text = customerKeyView(joined.text);
    const std::u16string_view keyNeedle = customerKeyView(key);
    const std::u16string_view phoneNeedle = customerKeyView(phoneKey);
    for (std::size_t i = 0; i < keys.size() && result.size() < cap; ++i) {
        const CustomerKeySummary& summary = joined.summaries[i];
        const Data::Joined::Span& span = joined.spans[i];
        // Neither key holds kCustomerKeyEnd, so a hit never leaves its part.
        if (coversCustomerSummary(summary, keySummary) &&
            text.substr(span.begin, span.phone - 1 - span.begin).find(keyNeedle) != std::u16string_view::npos) {
            result.push_back(i);
        } else if (!phoneKey.isEmpty() && coversCustomerSummary(summary, phoneSummary) &&
                   text.substr(span.phone, span.end - 1 - span.phone).find(phoneNeedle) != std::u16string_view::npos) {
            result.push_back(i);
        }
    }
    return result;
}

CustomerSearchIndex CustomerSearchIndex::patched(const std::vector<EntryPtr>& gone, std::vector<EntryPtr> added) const {
    const std::vector<EntryPtr>& old = _data->entries;
    const auto nameBefore = [](const EntryPtr& a, const EntryPtr& b) {
        return customerNameBefore(a->customer.customerName, b->customer.customerName);
    };
    // Where each gone entry stands: among the entries of its name, else
    // anywhere (a list not in name order).
    std::vector<std::size_t> drop;
    drop.reserve(gone.size());
    for (const EntryPtr& entry : gone) {
        auto [first, last] = std::equal_range(old.begin(), old.end(), entry, nameBefore);
        auto at = std::find(first, last, entry);
        if (at == last) at = std::find(old.begin(), old.end(), entry);
        if (at != old.end()) drop.push_back(std::size_t(at - old.begin()));
    }
    std::sort(drop.begin(), drop.end());
    std::stable_sort(added.begin(), added.end(), nameBefore);
    // Each added entry goes before the first old entry named after it.
    std::vector<std::size_t> before;
    before.reserve(added.size());
    for (const EntryPtr& entry : added)
        before.push_back(std::size_t(std::upper_bound(old.begin(), old.end(), entry, nameBefore) - old.begin()));

    const std::vector<CustomerSearchKeys>& oldKeys = _data->keys;
    std::vector<EntryPtr> entries;
    std::vector<CustomerSearchKeys> keys;
    entries.reserve(old.size() + added.size());
    keys.reserve(old.size() + added.size());
    auto dropped = drop.begin();
    std::size_t from = 0;
    const auto copyRange = [&](std::size_t begin, std::size_t end) {
        entries.insert(entries.end(), old.begin() + std::ptrdiff_t(begin), old.begin() + std::ptrdiff_t(end));
        keys.insert(keys.end(), oldKeys.begin() + std::ptrdiff_t(begin), oldKeys.begin() + std::ptrdiff_t(end));
    };
    const auto copyUpTo = [&](std::size_t end) {
        for (; dropped != drop.end() && *dropped < end; ++dropped) {
            if (*dropped < from) continue;  // the same entry named twice
            copyRange(from, *dropped);
            from = *dropped + 1;
        }
        copyRange(from, end);
        from = end;
    };
    for (std::size_t next = 0; next < added.size(); ++next) {
        copyUpTo(before[next]);
        keys.push_back(added[next]->keys);
        entries.push_back(std::move(added[next]));
    }
    copyUpTo(old.size());
    CustomerSearchIndex result;
    result._data = std::make_shared<const Data>(std::move(entries), std::move(keys));
    return result;
}

namespace {

/// Sort weight of a UTF-16 code unit such that code units compare like the
/// code points they belong to (surrogates stand for points above U+FFFF).
char16_t customerNameUnitWeight(char16_t unit) {
    if (unit >= 0xE000) return static_cast<char16_t>(unit - 0x800);
    if (unit >= 0xD800) return static_cast<char16_t>(unit + 0x2000);
    return unit;
}

}  // namespace

bool customerNameBefore(const QString& a, const QString& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y) return customerNameUnitWeight(x) < customerNameUnitWeight(y);
    }
    return a.size() < b.size();
}

}  // namespace vyk
