#include "domain/search/customer_search.h"

#include "domain/search/vn_search_key.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <stdexcept>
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

/// A run of consecutive entries of an index. Indexes patched from one another
/// share the chunks a write did not touch, with the search text laid out for
/// them, so a write costs one chunk rather than a whole store.
struct CustomerIndexChunk {
    explicit CustomerIndexChunk(std::vector<CustomerSearchIndex::EntryPtr> list) : entries(std::move(list)) {}
    std::vector<CustomerSearchIndex::EntryPtr> entries;

    /// Every customer's text key and phone key, each followed by
    /// kCustomerKeyEnd, one customer after the other: searching contiguous
    /// text is much faster than visiting every key's own buffer. Laid out on
    /// the first search, since a chunk made by a write may never be searched.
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
            for (const auto& entry : entries)
                length += std::size_t(entry->keys.text.size() + entry->keys.phone.size()) + 2;
            _joined.text.reserve(qsizetype(length));
            _joined.spans.reserve(entries.size());
            _joined.summaries.reserve(entries.size());
            for (const auto& entry : entries) {
                const CustomerSearchKeys& key = entry->keys;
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

struct CustomerSearchIndex::Data {
    using ChunkPtr = std::shared_ptr<const CustomerIndexChunk>;
    /// Entries per chunk when a list is cut into chunks; a chunk a write makes
    /// longer than twice this is cut again.
    static constexpr std::size_t kChunk = 1024;

    std::vector<ChunkPtr> chunks;
    /// Where each chunk begins, and the size of the whole list last.
    std::vector<std::size_t> starts{0};

    Data() = default;
    explicit Data(std::vector<EntryPtr> entries) {
        for (std::size_t at = 0; at < entries.size(); at += kChunk) {
            const auto from = entries.begin() + std::ptrdiff_t(at);
            const auto to = entries.begin() + std::ptrdiff_t(std::min(entries.size(), at + kChunk));
            add(std::make_shared<const CustomerIndexChunk>(std::vector<EntryPtr>(std::make_move_iterator(from),
                                                                                 std::make_move_iterator(to))));
        }
    }

    void add(ChunkPtr chunk) {
        if (chunk->entries.empty()) return;
        starts.push_back(starts.back() + chunk->entries.size());
        chunks.push_back(std::move(chunk));
    }
    /// Adds the entries as one chunk, or several when they are too many.
    void addEntries(std::vector<EntryPtr> entries) {
        if (entries.size() <= 2 * kChunk) {
            add(std::make_shared<const CustomerIndexChunk>(std::move(entries)));
            return;
        }
        for (ChunkPtr& chunk : Data(std::move(entries)).chunks) add(std::move(chunk));
    }

    std::size_t size() const { return starts.back(); }
    /// The chunk holding entry `index` (< size()).
    std::size_t chunkOf(std::size_t index) const {
        return std::size_t(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
    }
    const EntryPtr& entry(std::size_t index) const {
        if (index >= size()) throw std::out_of_range("customer index");
        const std::size_t chunk = chunkOf(index);
        return chunks[chunk]->entries[index - starts[chunk]];
    }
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

CustomerSearchIndex::CustomerSearchIndex() : _data(std::make_shared<const Data>()) {}

CustomerSearchIndex::CustomerSearchIndex(std::vector<Customer> customers) {
    std::vector<EntryPtr> entries;
    entries.reserve(customers.size());
    for (Customer& customer : customers) entries.push_back(entryOf(std::move(customer)));
    _data = std::make_shared<const Data>(std::move(entries));
}

CustomerSearchIndex::CustomerSearchIndex(std::vector<EntryPtr> entries)
    : _data(std::make_shared<const Data>(std::move(entries))) {}

std::size_t CustomerSearchIndex::size() const {
    return _data->size();
}

const Customer& CustomerSearchIndex::customer(std::size_t index) const {
    return _data->entry(index)->customer;
}

const CustomerSearchKeys& CustomerSearchIndex::keys(std::size_t index) const {
    return _data->entry(index)->keys;
}

const CustomerSearchIndex::EntryPtr& CustomerSearchIndex::entry(std::size_t index) const {
    return _data->entry(index);
}

std::vector<Customer> CustomerSearchIndex::customers() const {
    std::vector<Customer> list;
    list.reserve(size());
    for (const Data::ChunkPtr& chunk : _data->chunks)
        for (const EntryPtr& entry : chunk->entries) list.push_back(entry->customer);
    return list;
}

std::vector<std::size_t> CustomerSearchIndex::matching(const CustomerSearchQuery& query,
                                                       std::optional<std::size_t> limit) const {
    std::vector<std::size_t> result;
    const std::size_t cap = limit.value_or(size());
    const QString& key = query.key();
    const QString& phoneKey = query.phoneKey();
    if (key.isEmpty() || key.contains(kCustomerKeyEnd) || phoneKey.contains(kCustomerKeyEnd)) {
        // An empty query, or one that cannot come from typed text: key by key.
        for (std::size_t c = 0; c < _data->chunks.size() && result.size() < cap; ++c) {
            const auto& entries = _data->chunks[c]->entries;
            for (std::size_t i = 0; i < entries.size() && result.size() < cap; ++i)
                if (query.matches(entries[i]->keys)) result.push_back(_data->starts[c] + i);
        }
        return result;
    }
    CustomerKeySummary keySummary{};
    summariseCustomerKey(keySummary, key);
    CustomerKeySummary phoneSummary{};
    summariseCustomerKey(phoneSummary, phoneKey);
    const std::u16string_view keyNeedle = customerKeyView(key);
    const std::u16string_view phoneNeedle = customerKeyView(phoneKey);
    for (std::size_t c = 0; c < _data->chunks.size() && result.size() < cap; ++c) {
        const CustomerIndexChunk::Joined& joined = _data->chunks[c]->joined();
        const std::u16string_view text = customerKeyView(joined.text);
        const std::size_t count = joined.spans.size();
        for (std::size_t i = 0; i < count && result.size() < cap; ++i) {
            const CustomerKeySummary& summary = joined.summaries[i];
            const CustomerIndexChunk::Joined::Span& span = joined.spans[i];
            // Neither key holds kCustomerKeyEnd, so a hit never leaves its part.
            if (coversCustomerSummary(summary, keySummary) &&
                text.substr(span.begin, span.phone - 1 - span.begin).find(keyNeedle) != std::u16string_view::npos) {
                result.push_back(_data->starts[c] + i);
            } else if (!phoneKey.isEmpty() && coversCustomerSummary(summary, phoneSummary) &&
                       text.substr(span.phone, span.end - 1 - span.phone).find(phoneNeedle) !=
                           std::u16string_view::npos) {
                result.push_back(_data->starts[c] + i);
            }
        }
    }
    return result;
}

std::size_t CustomerSearchIndex::sameRun(const CustomerSearchIndex& other, std::size_t at, std::size_t otherAt,
                                         std::size_t limit, bool backward) const {
    const Data& mine = *_data;
    const Data& theirs = *other._data;
    if (backward) {
        limit = std::min({limit, at, otherAt});
    } else {
        limit = std::min({limit, mine.size() - std::min(at, mine.size()), theirs.size() - std::min(otherAt, theirs.size())});
    }
    std::size_t run = 0;
    while (run < limit) {
        const std::size_t a = backward ? at - 1 - run : at + run;
        const std::size_t b = backward ? otherAt - 1 - run : otherAt + run;
        const std::size_t chunkA = mine.chunkOf(a);
        const std::size_t chunkB = theirs.chunkOf(b);
        const std::size_t offsetA = a - mine.starts[chunkA];
        const std::size_t offsetB = b - theirs.starts[chunkB];
        if (mine.chunks[chunkA] == theirs.chunks[chunkB] && offsetA == offsetB) {
            // One chunk shared at the same place: the rest of it is the same.
            const std::size_t left = backward ? offsetA + 1 : mine.chunks[chunkA]->entries.size() - offsetA;
            run += std::min(limit - run, left);
            continue;
        }
        if (mine.chunks[chunkA]->entries[offsetA] != theirs.chunks[chunkB]->entries[offsetB]) break;
        ++run;
    }
    return run;
}

CustomerSearchIndex CustomerSearchIndex::patched(const std::vector<EntryPtr>& gone, std::vector<EntryPtr> added) const {
    const Data& old = *_data;
    const std::size_t oldSize = old.size();
    const auto nameBefore = [](const EntryPtr& a, const EntryPtr& b) {
        return customerNameBefore(a->customer.customerName, b->customer.customerName);
    };
    // The first position whose entry is named after `entry` (upper) or not
    // before it (lower), by halving over the whole list.
    const auto bound = [&](const EntryPtr& entry, bool upper) {
        std::size_t low = 0;
        std::size_t high = oldSize;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            const bool goesLeft = upper ? nameBefore(entry, old.entry(mid)) : !nameBefore(old.entry(mid), entry);
            if (goesLeft) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        return low;
    };
    // Where each gone entry stands: among the entries of its name, else
    // anywhere (a list not in name order).
    std::vector<std::size_t> drop;
    drop.reserve(gone.size());
    for (const EntryPtr& entry : gone) {
        std::optional<std::size_t> at;
        for (std::size_t i = bound(entry, false), last = bound(entry, true); i < last && !at; ++i)
            if (old.entry(i) == entry) at = i;
        for (std::size_t c = 0; c < old.chunks.size() && !at; ++c) {
            const auto& entries = old.chunks[c]->entries;
            const auto found = std::find(entries.begin(), entries.end(), entry);
            if (found != entries.end()) at = old.starts[c] + std::size_t(found - entries.begin());
        }
        if (at) drop.push_back(*at);
    }
    std::sort(drop.begin(), drop.end());
    drop.erase(std::unique(drop.begin(), drop.end()), drop.end());  // the same entry named twice
    std::stable_sort(added.begin(), added.end(), nameBefore);
    // Each added entry goes before the first old entry named after it.
    std::vector<std::size_t> before;
    before.reserve(added.size());
    for (const EntryPtr& entry : added) before.push_back(bound(entry, true));

    // Chunks without a change are shared; the others are made again. An
    // entry added at the very end goes into the last chunk.
    auto data = std::make_shared<Data>();
    auto dropped = drop.begin();
    std::size_t next = 0;
    for (std::size_t c = 0; c < old.chunks.size(); ++c) {
        const std::size_t begin = old.starts[c];
        const std::size_t end = old.starts[c + 1];
        const bool last = c + 1 == old.chunks.size();
        const auto insertsHere = [&](std::size_t position) { return position < end || (last && position == end); };
        const bool drops = dropped != drop.end() && *dropped < end;
        const bool inserts = next < added.size() && insertsHere(before[next]);
        if (!drops && !inserts) {
            data->add(old.chunks[c]);
            continue;
        }
        const auto& entries = old.chunks[c]->entries;
        std::vector<EntryPtr> made;
        made.reserve(entries.size() + added.size() - next);
        for (std::size_t i = begin; i <= end; ++i) {
            for (; next < added.size() && before[next] == i && insertsHere(i); ++next) made.push_back(std::move(added[next]));
            if (i == end) break;
            if (dropped != drop.end() && *dropped == i) {
                ++dropped;
                continue;
            }
            made.push_back(entries[i - begin]);
        }
        data->addEntries(std::move(made));
    }
    if (old.chunks.empty() && !added.empty()) data->addEntries(std::move(added));
    CustomerSearchIndex result;
    result._data = std::move(data);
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
