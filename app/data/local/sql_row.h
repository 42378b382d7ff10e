#pragma once

// Shared behaviour of row classes and change sets.
//
// A row class is an aggregate with one field per column of its table, in
// declaration order, that names its table and lists its fields:
//
//     struct AppSetting {
//         QString key;
//         QString value;
//         static const TableSchema& schema();
//         static constexpr auto fields() { return std::tuple{&AppSetting::key, &AppSetting::value}; }
//         bool operator==(const AppSetting& other) const { return rowEquals(*this, other); }
//     };
//
// Field types follow the column kinds: QString (text and decimal columns),
// std::int64_t, bool, DateTime, wrapped in std::optional for nullable columns.
// A change set has one Value<field type> member per column (absent or
// present), listed the same way, and a trailing `Value<std::int64_t> rowid`
// unless its table says otherwise. Give every member `= {}` so change sets
// can be written with designated initialisers ({.note = text}).

#include <concepts>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/local/table_schema.h"

namespace vyk::db {

/// One member of a change set: absent (the column is not written) or present
/// with a value (which may be null for a nullable column).
template <typename T>
class Value {
public:
    using Type = T;

    /// Absent.
    Value() = default;
    template <typename U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Value> && std::is_constructible_v<T, U&&>)
        Value(U&& value)  // NOLINT: implicit so change sets read like `{.note = text}`
        : _value(std::in_place, std::forward<U>(value)) {}

    static Value absent() { return Value(); }

    bool present() const { return _value.has_value(); }
    const T& value() const { return *_value; }

    bool operator==(const Value& other) const = default;

private:
    std::optional<T> _value;
};

template <typename T>
struct IsValue : std::false_type {};
template <typename T>
struct IsValue<Value<T>> : std::true_type {};

namespace detail {

template <typename C, typename M>
M memberType(M C::*);

template <typename Tuple>
constexpr std::size_t tupleSize = std::tuple_size_v<std::remove_cvref_t<Tuple>>;

template <typename T>
constexpr bool firstMemberIsValue() {
    using First = decltype(memberType(std::get<0>(T::fields())));
    return IsValue<First>::value;
}

}  // namespace detail

/// A row class: names its table schema and its fields in column order.
template <typename T>
concept RowClass = requires {
    { T::schema() } -> std::convertible_to<const TableSchema&>;
    T::fields();
}
&&!detail::firstMemberIsValue<T>();

/// A change set: the same, with Value<> members.
template <typename T>
concept CompanionClass = requires {
    { T::schema() } -> std::convertible_to<const TableSchema&>;
    T::fields();
}
&&detail::firstMemberIsValue<T>();

template <typename T>
concept HasRowid = requires(const T& c) {
    { c.rowid } -> std::convertible_to<const Value<std::int64_t>&>;
};

/// What a change (a change set, or a row written whole) writes: a value per
/// column, nullopt where absent, and the rowid when given.
struct ChangeValues {
    std::vector<std::optional<FieldValue>> values;
    std::optional<std::int64_t> rowid;
};

// ---- rows ----

template <RowClass Row>
std::vector<FieldValue> rowValues(const Row& row) {
    std::vector<FieldValue> values;
    std::apply([&](auto... member) { (values.push_back(toField(row.*member)), ...); }, Row::fields());
    return values;
}

/// Builds a row from one value per column, taking the values over; a null in
/// a non-optional field throws SqlError and no row is returned.
template <RowClass Row>
Row rowFromValues(std::vector<FieldValue>&& values) {
    Row row{};
    std::size_t i = 0;
    std::size_t failed = values.size();
    std::apply(
        [&](auto... member) {
            (
                [&] {
                    bool ok = true;
                    row.*member =
                        FieldReader<std::remove_cvref_t<decltype(row.*member)>>::read(std::move(values[i]), ok);
                    if (!ok && failed == values.size()) failed = i;
                    ++i;
                }(),
                ...);
        },
        Row::fields());
    if (failed != values.size()) {
        const TableSchema& schema = Row::schema();
        throwNullRead(schema.sqlName() + u'.' + schema.columns()[failed].sqlName);
    }
    return row;
}

template <RowClass Row>
bool rowEquals(const Row& a, const Row& b) {
    bool equal = true;
    std::apply([&](auto... member) { ((equal = equal && fieldEquals(toField(a.*member), toField(b.*member))), ...); },
               Row::fields());
    return equal;
}

template <RowClass Row>
std::size_t rowHash(const Row& row) {
    std::size_t hash = 17;
    std::apply([&](auto... member) { ((hash = hash * 31 + fieldHash(toField(row.*member))), ...); }, Row::fields());
    return hash;
}

/// "AppSetting(key: session.lastLocationId, value: 12)".
template <RowClass Row>
QString rowText(const Row& row) {
    const TableSchema& schema = Row::schema();
    QString text = schema.rowClassName() + u'(';
    std::size_t i = 0;
    std::apply(
        [&](auto... member) {
            ((text += (i ? QStringLiteral(", ") : QString()) + schema.columns()[i].fieldName + QStringLiteral(": ") +
                      plainText(toField(row.*member)),
              ++i),
             ...);
        },
        Row::fields());
    return text + u')';
}

template <RowClass Row>
ChangeValues changeValues(const Row& row) {
    ChangeValues change;
    change.values.reserve(detail::tupleSize<decltype(Row::fields())>);
    std::apply([&](auto... member) { (change.values.emplace_back(toField(row.*member)), ...); }, Row::fields());
    return change;
}

template <RowClass Row>
QString changeText(const Row& row) {
    return rowText(row);
}

// ---- change sets ----

template <CompanionClass C>
ChangeValues changeValues(const C& companion) {
    ChangeValues change;
    change.values.reserve(detail::tupleSize<decltype(C::fields())>);
    std::apply(
        [&](auto... member) {
            (((companion.*member).present() ? change.values.emplace_back(toField((companion.*member).value()))
                                            : change.values.emplace_back(std::nullopt)),
             ...);
        },
        C::fields());
    if constexpr (HasRowid<C>) {
        if (companion.rowid.present()) change.rowid = companion.rowid.value();
    }
    return change;
}

/// "AppSettingsCompanion(key: Value(session.lastLocationId), value: Value(12), rowid: Value.absent())".
template <CompanionClass C>
QString changeText(const C& companion) {
    const TableSchema& schema = C::schema();
    QString text = schema.companionClassName() + u'(';
    std::size_t i = 0;
    auto describe = [](const auto& value) {
        return value.present() ? QStringLiteral("Value(") + plainText(toField(value.value())) + u')'
                               : QStringLiteral("Value.absent()");
    };
    std::apply(
        [&](auto... member) {
            ((text += (i ? QStringLiteral(", ") : QString()) + schema.columns()[i].fieldName + QStringLiteral(": ") +
                      describe(companion.*member),
              ++i),
             ...);
        },
        C::fields());
    if constexpr (HasRowid<C>) text += QStringLiteral(", rowid: ") + describe(companion.rowid);
    return text + u')';
}

/// Change sets are equal when their column maps (present members) are.
template <CompanionClass C>
bool companionEquals(const C& a, const C& b) {
    const ChangeValues x = changeValues(a);
    const ChangeValues y = changeValues(b);
    if (x.rowid != y.rowid) return false;
    for (std::size_t i = 0; i < x.values.size(); ++i) {
        if (x.values[i].has_value() != y.values[i].has_value()) return false;
        if (x.values[i] && !fieldEquals(*x.values[i], *y.values[i])) return false;
    }
    return true;
}

template <CompanionClass C>
std::size_t companionHash(const C& companion) {
    const ChangeValues change = changeValues(companion);
    std::size_t hash = change.rowid ? std::hash<std::int64_t>()(*change.rowid) : 7;
    for (const auto& value : change.values) hash = hash * 31 + (value ? fieldHash(*value) + 1 : 0);
    return hash;
}

/// Column map: SQL column name to value, present members only (for a row:
/// every column, or only the non-null ones when `nullsAsAbsent`).
template <typename T>
std::vector<std::pair<QString, FieldValue>> columnMap(const T& change, bool nullsAsAbsent = false) {
    const ChangeValues values = changeValues(change);
    const auto& columns = T::schema().columns();
    std::vector<std::pair<QString, FieldValue>> map;
    for (std::size_t i = 0; i < values.values.size(); ++i) {
        if (!values.values[i]) continue;
        if (nullsAsAbsent && isNull(*values.values[i])) continue;
        map.emplace_back(columns[i].sqlName, *values.values[i]);
    }
    if (values.rowid) map.emplace_back(QStringLiteral("rowid"), *values.rowid);
    return map;
}

}  // namespace vyk::db
