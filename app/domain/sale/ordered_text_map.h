#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

namespace vyk {

/// A small map from text to text that keeps its keys in insertion order, for
/// the custom field values of documents and lines (their JSON form lists the
/// pairs in the order they were entered). Lookups are linear: these maps hold
/// a handful of entries.
class OrderedTextMap {
public:
    using Entry = std::pair<QString, QString>;
    using const_iterator = std::vector<Entry>::const_iterator;

    OrderedTextMap() = default;
    OrderedTextMap(std::initializer_list<Entry> entries) {
        for (const auto& [key, value] : entries) insert(key, value);
    }

    bool isEmpty() const { return _entries.empty(); }
    qsizetype size() const { return static_cast<qsizetype>(_entries.size()); }
    bool contains(const QString& key) const { return find(key) != _entries.end(); }

    /// The value of `key`, or nullopt.
    std::optional<QString> value(const QString& key) const {
        const auto it = find(key);
        if (it == _entries.end()) return std::nullopt;
        return it->second;
    }

    /// Replaces the value of an existing key in place, or appends a new entry.
    void insert(const QString& key, const QString& value) {
        for (auto& entry : _entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        _entries.emplace_back(key, value);
    }

    /// Removes `key`; true when it was there.
    bool remove(const QString& key) {
        const auto it = find(key);
        if (it == _entries.end()) return false;
        _entries.erase(it);
        return true;
    }

    void clear() { _entries.clear(); }

    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    const std::vector<Entry>& entries() const { return _entries; }

    /// Same entries in the same order.
    bool operator==(const OrderedTextMap& other) const = default;

private:
    const_iterator find(const QString& key) const {
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->first == key) return it;
        return _entries.end();
    }

    std::vector<Entry> _entries{};
};

}  // namespace vyk
