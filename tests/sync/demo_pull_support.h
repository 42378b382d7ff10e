#pragma once

// The master pull as the application wires it, over a given gateway, for the
// demo-store pull tests.
#include <memory>

#include "core/default_customer.h"
#include "data/local/pos_database.h"
#include "data/sync/master_data_sync.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/sale_document.h"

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

/// A one-line invoice of 45 000 for a pulled product, coded for the terminal's token.
inline SaleDocument demoInvoice(const PosIdentity& identity, std::int64_t posToken, const QString& productId) {
    SaleDocument invoice;
    invoice.id = QStringLiteral("DEMO01-%1-1").arg(posToken);
    invoice.code = QStringLiteral("BL.241205.%1.00001").arg(posToken);
    invoice.posToken = posToken;
    invoice.accountId = identity.accountId;
    invoice.locationId = identity.locationId;
    invoice.amount = Decimal(45000);
    invoice.quantity = Decimal(1);
    invoice.dispStatus = QStringLiteral("1");
    SaleLine line;
    line.productId = productId;
    line.quantity = Decimal(1);
    line.productPrice = Decimal(45000);
    invoice.details.push_back(line);
    return invoice;
}

}  // namespace vyk::test
