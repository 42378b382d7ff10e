/*
 * Gives each queue test its own database file and a queue whose time comes from a member the test
 * can move. Tests act through the queue, then read rows back with row(), exists() and count(), or
 * force a state with shape() that would otherwise take many calls to reach. The four owners differ
 * in one or two fields each, so a test can tell which part of an owner decides. LogCapture is
 * independent of the fixture and gathers warnings through the global log sink.
 */
#pragma once

// A real database file in a temporary folder, a queue with a settable clock,
// and small helpers to read and shape queue rows directly.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_table.h"
#include "domain/log.h"

namespace vyk::testing {

// The result is dereferenced unchecked, so pass a date and time that exists.
inline DateTime localTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::local(y, mo, d, h, mi, s);
}

/// Collects the warnings written while it lives.
class LogCapture {
public:
    // The list outlives each capture, so it is emptied first; otherwise warnings of an earlier
    // test would be counted.
    LogCapture() {
        messages().clear();
        log::setSink(&capture);
    }
    ~LogCapture() { log::setSink(nullptr); }
    // A copy's destructor would remove the sink while the first object still needs it.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// "tag: message" of each warning, in order.
    static QStringList& messages() {
        // Static because capture() is a static function and has no object to store into.
        static QStringList list;
        return list;
    }
    // Matches the whole entry, including the "db" tag, so a message with extra text is not
    // counted.
    int count(const QString& message) const {
        return static_cast<int>(messages().count(QStringLiteral("db: ") + message));
    }

private:
    static void capture(log::Level level, const QString& tag, const QString& message, const QString&) {
        if (level == log::Level::Warn) messages().append(tag + QStringLiteral(": ") + message);
    }
};

class QueueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here leaves SetUp early, and GoogleTest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        database = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        // The lambda reads the member at each call, so assigning clock moves the queue's time at
        // once.
        queue = std::make_unique<SyncQueue>(*database, [this] { return clock; });
    }

    db::SyncQueueData row(std::int64_t id) {
        const auto found = database->selectSingleOrNone<db::SyncQueueData>(
            database->syncQueue(), {.where = database->syncQueue().column(u"id").equals(id)});
        // Throwing makes a missing row fail the test instead of reading an empty optional.
        if (!found) throw std::runtime_error("no queue row " + std::to_string(id));
        return *found;
    }

    bool exists(std::int64_t id) {
        return !database->rawSelect(QStringLiteral("SELECT 1 FROM sync_queue WHERE id = ?"), {id}).empty();
    }

    std::int64_t count() {
        return *database->rawSelect(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue")).front().integer(u"n");
    }

    /// Sets the state columns of a row as a test needs them.
    void shape(std::int64_t id, const QString& status, std::int64_t attempts = 0,
               const std::optional<QString>& lastError = std::nullopt,
               const std::optional<DateTime>& next = std::nullopt) {
        // Writes past the queue's own rules, so combinations such as a pending row with nine
        // attempts are possible. A missing error or time is stored as NULL, which also clears an
        // earlier value.
        database->rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = ?, attempts = ?, last_error = ?, "
                                           "next_attempt_at = ? WHERE id = ?"),
                            {status, attempts, lastError ? db::SqlValue(*lastError) : db::SqlValue(),
                             next ? db::SqlValue(db::toEpochSeconds(*next)) : db::SqlValue(), id},
                            {QStringLiteral("sync_queue")});
    }

    /// A row as an older build stored it: no owner columns.
    std::int64_t insertWithoutOwner(const QString& syncType, const QString& entityId, const QString& payload) {
        return database->insert(database->syncQueue(),
                                db::SyncQueueCompanion::insert(syncType, entityId, payload, clock));
    }

    // Members are destroyed in reverse order: the queue goes before the database it uses, and the
    // database closes before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> database;
    DateTime clock = localTime(2025, 1, 31, 8, 0, 0);
    std::unique_ptr<SyncQueue> queue;

    // userB shares account and location with userA, userBElsewhere changes the location too, and
    // otherAccount has userA's name and location under another account.
    const SyncOwner userA{QStringLiteral("X"), QStringLiteral("a"), QStringLiteral("L")};
    const SyncOwner userB{QStringLiteral("X"), QStringLiteral("b"), QStringLiteral("L")};
    const SyncOwner userBElsewhere{QStringLiteral("X"), QStringLiteral("b"), QStringLiteral("M")};
    const SyncOwner otherAccount{QStringLiteral("Y"), QStringLiteral("a"), QStringLiteral("L")};
};

}  // namespace vyk::testing
