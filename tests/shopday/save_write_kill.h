#pragma once

// A kill inside a transaction: once armed, the n-th writing statement that
// starts while a transaction is open on any connection of this process ends
// the process with SIGKILL before the statement runs, so the writes before
// it sit in an open transaction that never commits. Installed before the
// database opens (every connection opened after it is watched).
#include <sqlite3.h>

#include <csignal>
#include <strings.h>

#include <cstring>
#include <functional>

namespace vyk::test {

class SaveWriteKill {
public:
    static void install() { sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&attach)); }

    /// The `nth` write from now kills; `before` runs just before the kill.
    static void arm(int nth, std::function<void()> before) {
        State& s = state();
        s.nth = nth;
        s.seen = 0;
        s.before = std::move(before);
    }
    /// The writes seen since arming; disarms.
    static int disarm() {
        State& s = state();
        s.nth = 0;
        return s.seen;
    }

private:
    struct State {
        int nth = 0;
        int seen = 0;
        std::function<void()> before;
    };
    static State& state() {
        static State s;
        return s;
    }

    static int attach(sqlite3* db, const char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traced, db);
        return SQLITE_OK;
    }

    static bool writes(const char* sql) {
        while (sql && (*sql == ' ' || *sql == '\n' || *sql == '\t')) ++sql;
        if (!sql) return false;
        for (const char* verb : {"INSERT", "UPDATE", "DELETE", "REPLACE"})
            if (strncasecmp(sql, verb, std::strlen(verb)) == 0) return true;
        return false;
    }

    static int traced(unsigned, void* context, void* statement, void*) {
        State& s = state();
        if (s.nth <= 0) return 0;
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        if (sqlite3_get_autocommit(static_cast<sqlite3*>(context)) || !writes(sqlite3_sql(stmt))) return 0;
        if (++s.seen < s.nth) return 0;
        if (s.before) s.before();
        std::raise(SIGKILL);
        return 0;
    }
};

}  // namespace vyk::test
