#pragma once

// What the table-order benchmarks share: a Qt application of their own and an
// upload engine that is stopped, so that only the local writes are measured.
#include <QCoreApplication>
#include <QString>
#include <memory>

#include "data/local/pos_database.h"
#include "data/sync/sync_engine.h"

namespace vyk::bench {

inline const QString kAccount = QStringLiteral("A1");
inline const QString kLocation = QStringLiteral("L1");

/// An upload engine over `database` that never drains: rows stay queued.
inline std::shared_ptr<SyncEngine> stoppedEngine(std::shared_ptr<db::PosDatabase> database) {
    SyncEngine::Dependencies deps;
    deps.database = std::move(database);
    deps.identityOf = [] { return PosIdentity{kAccount, QStringLiteral("N1"), kLocation, QStringLiteral("T1")}; };
    deps.userNameOf = [] { return QStringLiteral("bench"); };
    deps.posTokenOf = []() -> QCoro::Task<std::int64_t> { co_return 7; };
    deps.genId = [] { return QStringLiteral("ID"); };
    deps.clock = &DateTime::now;
    deps.spread = [] { return 0.0; };
    auto engine = SyncEngine::create(std::move(deps));
    engine->stop();
    return engine;
}

}  // namespace vyk::bench
