/*
 * Defines one small table schema and the types that let the generic row, change-set and database
 * code run against it. thingsSchema() is the shared root: the row struct, the change set and the
 * database class all take their columns from it. ThingsDatabase creates the table from that schema
 * and offers it through an SqlTable member. Row and change set each list their members as a tuple
 * of member pointers, which carries no column names.
 */
#pragma once

// A small database for the machinery tests: one table "things" with a column
// of every kind, and its row class and change set.

#include <QTemporaryDir>

#include "data/local/sql_database.h"
#include "data/local/sql_row.h"

namespace vyk::db::test {

// The schema is a function-local static, built at the first call and alive until the program ends,
// so callers may keep the reference.
inline const TableSchema& thingsSchema() {
    static const TableSchema schema(QStringLiteral("things"), QStringLiteral("Thing"),
                                    QStringLiteral("ThingsCompanion"),
                                    {
                                        ColumnDef::text(QStringLiteral("thing_id")),
                                        ColumnDef::text(QStringLiteral("thing_name")),
                                        ColumnDef::integer(QStringLiteral("count")).withDefault(std::int64_t(0)),
                                        ColumnDef::boolean(QStringLiteral("is_done")).withDefault(false),
                                        ColumnDef::dateTime(QStringLiteral("made_at")).orNull(),
                                        ColumnDef::decimal(QStringLiteral("amount")).withDefault(QStringLiteral("0")),
                                        ColumnDef::text(QStringLiteral("note")).orNull(),
                                    },
                                    {QStringLiteral("thing_id")});
    return schema;
}

struct Thing {
    QString thingId;
    QString thingName;
    std::int64_t count = 0;
    bool isDone = false;
    std::optional<DateTime> madeAt;
    // The decimal is carried as text. A default-built Thing holds an empty amount here, not the
    // column default "0".
    QString amount;
    std::optional<QString> note;

    static const TableSchema& schema() { return thingsSchema(); }
    // The order matches the columns of thingsSchema(): thingId is first like thing_id, note is
    // last. Insert a new column at the same position in both lists and in ThingsCompanion.
    static constexpr auto fields() {
        return std::tuple{&Thing::thingId, &Thing::thingName, &Thing::count, &Thing::isDone,
                          &Thing::madeAt,  &Thing::amount,    &Thing::note};
    }
    bool operator==(const Thing& other) const { return rowEquals(*this, other); }
};

struct ThingsCompanion {
    Value<QString> thingId = {};
    Value<QString> thingName = {};
    Value<std::int64_t> count = {};
    Value<bool> isDone = {};
    Value<std::optional<DateTime>> madeAt = {};
    Value<QString> amount = {};
    Value<std::optional<QString>> note = {};
    // Not part of fields(), and thingsSchema() declares no column for it.
    Value<std::int64_t> rowid = {};

    static const TableSchema& schema() { return thingsSchema(); }
    static constexpr auto fields() {
        return std::tuple{&ThingsCompanion::thingId, &ThingsCompanion::thingName, &ThingsCompanion::count,
                          &ThingsCompanion::isDone,  &ThingsCompanion::madeAt,    &ThingsCompanion::amount,
                          &ThingsCompanion::note};
    }
    bool operator==(const ThingsCompanion& other) const { return companionEquals(*this, other); }
};

class ThingsDatabase : public SqlDatabase {
public:
    // The base class is fully constructed before things receives *this.
    explicit ThingsDatabase(const QString& path) : SqlDatabase(path), things(*this, thingsSchema()) {}
    SqlTable things;

protected:
    void prepareSchema() override { execute(thingsSchema().createTableSql()); }
};

}  // namespace vyk::db::test
