#pragma once

// Counts the syncs of one database's write-ahead log, and can make the next
// one fail as a full disk or a failing drive would, through a thin SQLite file
// system over the default one. The file system becomes the process's default
// when the first probe is made: connections opened after that go through it.

#include <QString>

namespace vyk::test {

class WalSyncProbe {
public:
    /// Watches the write-ahead log of the database file at `databasePath`
    /// (which must exist); one probe at a time.
    explicit WalSyncProbe(const QString& databasePath);
    ~WalSyncProbe();
    WalSyncProbe(const WalSyncProbe&) = delete;
    WalSyncProbe& operator=(const WalSyncProbe&) = delete;

    /// Syncs of the log asked of the file system (failed ones too).
    int syncs() const;
    /// The next sync of the log fails with an I/O error.
    void failNextSync();
    /// Syncs made to fail.
    int failures() const;
};

}  // namespace vyk::test
