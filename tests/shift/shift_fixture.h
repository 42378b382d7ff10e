/*
 * Gives the shift tests a container wired to a real SQLite file, fixed store parameters, a
 * captured log and English texts with Vietnamese number format. SetUp installs the log, builds the
 * container from the overrides, signs the manager in and waits until the parameters have loaded.
 * TearDown drops the container first and then resets the state shared by the whole process. Tests
 * work through the real shift controller and check its effects in the sync queue and the log.
 */
#pragma once

// A container on a throw-away database with a signed-in manager at store
// "L1"; the store parameters say whether shifts are required.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "domain/counter/counter_permission_set.h"
#include "application/without_back_end.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "core/session.h"
#include "core/work_session_controller.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue_inspection.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

inline Session shiftManagerSession() {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u2");
    s.username = QStringLiteral("quanly");
    s.fullName = QStringLiteral("Trần Thị Quản Lý");
    s.locationId = QStringLiteral("L1");
    s.locationName = QStringLiteral("Tạp hóa Minh Anh");
    s.role = UserRole::manager;
    return s;
}

// Shifts need both values: with startSession true, a manageMode of "0" still lets the sale page
// open without one. The location matches the one in shiftManagerSession.
inline LoadedSystemParams shiftParams(bool startSession, const QString& manageMode = QStringLiteral("1")) {
    LoadedSystemParams loaded;
    loaded.params.startSession = startSession;
    loaded.params.manageMode = manageMode;
    loaded.source = SystemParamsSource::server;
    loaded.locationId = QStringLiteral("L1");
    return loaded;
}

class ShiftFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the container, so that lines written while it is built are caught too.
        AppLog::install(sink);
        applyNumberFormat(QStringLiteral("vi"));
        // Moved from, so a derived fixture must fill extraOverrides before this runs; later
        // additions have no effect.
        std::vector<Override> overrides = std::move(extraOverrides);
        overrides.push_back(databaseProvider.overrideWithValue(database));
        overrides.push_back(systemParamsProvider.overrideWith([this](Ref) {
            // The value is a parameter and not a capture: a coroutine keeps its parameters in its
            // own frame, while captures would die with the temporary lambda. The member is read on
            // each build, so a test can change params and invalidate the provider.
            return [](LoadedSystemParams value) -> QCoro::Task<LoadedSystemParams> { co_return value; }(params);
        }));
        container = std::make_unique<ProviderContainer>(withoutDocumentBackEnd(std::move(overrides)));
        container->read(sessionProvider).set(shiftManagerSession());
        ASSERT_TRUE(waitUntil([&] { return container->read(systemParamsProvider).hasValue(); }));
    }
    void TearDown() override {
        // Goes first, while the log sink and the database are still there for whatever its objects
        // do as they are destroyed.
        container.reset();
        AppLog::reset();
        applyNumberFormat(QStringLiteral("vi"));
    }

    WorkSessionController& shifts() { return *container->read(workSessionControllerProvider); }
    QStringList queuedTypes() {
        QStringList types;
        for (const auto& row : SyncQueueInspection(*database).unsyncedRows()) types << row.syncType;
        return types;
    }
    QStringList logLines() {
        // Flushed before reading, so that lines still on their way to the sink aren't missed.
        AppLog::flush();
        pump();
        return sink->lines();
    }

    LanguageScope english{QStringLiteral("en")};
    // Declared before the database, so it is destroyed after it and the file is closed before its
    // directory is removed.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("shift.sqlite")));
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    LoadedSystemParams params = shiftParams(true);
    std::vector<Override> extraOverrides;  ///< set before SetUp
    std::unique_ptr<ProviderContainer> container;
};

}  // namespace vyk::test
