#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "data/sync/sync_push_result.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

class CustomerUploadGateway;
class UtilGateway;

namespace db {
class PosDatabase;
}

/// Sends the customers made or edited on this terminal (dirty rows) to the
/// server in batches of 100, marks the accepted ones clean, gives a customer a
/// new id when the server says its id is taken, and counts refusals so that a
/// customer refused five times rests until a manual retry. One upload per
/// database at a time.
class CustomerUploader : public std::enable_shared_from_this<CustomerUploader> {
public:
    static constexpr int kBatchSize = 100;

    struct Dependencies {
        std::shared_ptr<db::PosDatabase> database;
        std::shared_ptr<CustomerUploadGateway> gateway;
        std::shared_ptr<UtilGateway> util;
        std::function<PosIdentity()> identityOf;
        /// A new local id with the given prefix.
        std::function<QString(const QString& prefix)> genId;
    };

    explicit CustomerUploader(Dependencies dependencies);

    /// One upload: at most `maxBatches` batches (below 1 counts as 1), only
    /// the customers in `onlyIds` when given. Busy when another upload of the
    /// database runs; a failed run is logged and answers offline.
    QCoro::Task<CustomerPushResult> pushDirty(int maxBatches = 1, std::optional<QStringList> onlyIds = std::nullopt);

private:
    QCoro::Task<CustomerPushResult> run(int maxBatches, std::optional<QStringList> onlyIds);

    Dependencies _deps;
};

}  // namespace vyk
