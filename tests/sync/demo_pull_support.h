#pragma once

// The master pull as the application wires it, over a given gateway, for the
// demo-store pull tests.
#include <memory>

#include "core/default_customer.h"
#include "data/local/pos_database.h"
#include "data/sync/master_data_sync.h"
#include "domain/promotion/promotion_engine.h"

namespace vyk::test {

inline std::shared_ptr<MasterDataSync> makeDemoPullSync(std::shared_ptr<db::PosDatabase> database,
                                                        std::shared_ptr<MasterDataGateway> gateway,
                                                        std::shared_ptr<PromotionEngine> engine,
                                                        const PosIdentity& identity) {
    MasterDataSync::Dependencies deps;
    deps.database = database;
    deps.gateway = std::move(gateway);
    deps.promotions = std::move(engine);
    deps.identityOf = [identity] { return identity; };
    deps.keepWalkInCustomer = [db = database](const QString& accountId, const Customer& customer) {
        DefaultCustomer::storeFromServer(*db, accountId, customer);
    };
    deps.serverLookups = true;
    return MasterDataSync::create(std::move(deps));
}

}  // namespace vyk::test
