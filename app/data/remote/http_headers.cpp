/*
 * Keeps header fields as an ordered list of pairs, with one case-blind name comparison behind
 * every lookup and change. value() returns the first match, so when add() has repeated a name, the
 * later fields are reached only by walking the entries.
 */
#include "data/remote/http_headers.h"

namespace vyk {

namespace {
bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

bool hasLineBreak(QByteArrayView text) {
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0') return true;
    return false;
}

// Goes through set(), so a name listed twice, even in another letter case, ends up once with the
// last value.
HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries) {
    for (const auto& [name, value] : entries) set(name, value);
}

std::optional<QByteArray> HttpHeaders::value(QByteArrayView name) const {
    for (const auto& [key, value] : _entries)
        if (sameName(key, name)) return value;
    return std::nullopt;
}

QByteArray HttpHeaders::valueOr(QByteArrayView name, const QByteArray& fallback) const {
    return value(name).value_or(fallback);
}

bool HttpHeaders::contains(QByteArrayView name) const {
    return value(name).has_value();
}

void HttpHeaders::set(const QByteArray& name, const QByteArray& value) {
    bool placed = false;
    // The first match is overwritten whole, spelling included, and later ones are erased: A:1,
    // B:2, a:3 with set("a", "4") becomes a:4, B:2.
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (!sameName(it->first, name)) {
            ++it;
        } else if (!placed) {
            *it = Entry{name, value};
            placed = true;
            ++it;
        } else {
            it = _entries.erase(it);
        }
    }
    if (!placed) _entries.append(Entry{name, value});
}

void HttpHeaders::add(const QByteArray& name, const QByteArray& value) {
    _entries.append(Entry{name, value});
}

void HttpHeaders::remove(QByteArrayView name) {
    _entries.removeIf([&](const Entry& entry) { return sameName(entry.first, name); });
}

}  // namespace vyk
