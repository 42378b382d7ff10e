#pragma once

#include <QByteArray>
#include <QList>
#include <optional>
#include <utility>

namespace vyk {

/// HTTP header fields in the order they were set. Names compare without
/// regard to letter case; setting a name replaces every field of that name.
class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    std::optional<QByteArray> value(QByteArrayView name) const;
    QByteArray valueOr(QByteArrayView name, const QByteArray& fallback = {}) const;
    bool contains(QByteArrayView name) const;
    /// Replaces the fields of that name (the first keeps its place) or appends.
    void set(const QByteArray& name, const QByteArray& value);
    /// Appends another field of that name (reply headers may repeat).
    void add(const QByteArray& name, const QByteArray& value);
    void remove(QByteArrayView name);

    const QList<Entry>& entries() const { return _entries; }
    bool isEmpty() const { return _entries.isEmpty(); }

    bool operator==(const HttpHeaders& other) const = default;

private:
    QList<Entry> _entries;
};

/// Whether a header name or value holds a CR, LF or NUL, with which it could
/// write header lines of its own: such a request is refused unsent.
bool hasLineBreak(QByteArrayView text);

}  // namespace vyk
