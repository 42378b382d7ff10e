#pragma once

#include <memory>

#include <QString>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/sync/customer_uploader.h"
#include "domain/gateway/product_write_gateway.h"

namespace vyk::test {

/// A container over `database` with no server: products stay local and
/// customers wait for the upload engine.
inline std::unique_ptr<ProviderContainer> makeManageTestContainer(std::shared_ptr<db::PosDatabase> database) {
    return std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(std::move(database)),
        productWriteGatewayProvider.overrideWithValue(std::shared_ptr<ProductWriteGateway>{}),
        customerUploaderProvider.overrideWithValue(std::shared_ptr<CustomerUploader>{})});
}

/// Signs a user of `role` in to the store L1, "Tạp hóa Minh Anh".
inline void signInManageTestUser(ProviderContainer& container, UserRole role) {
    Session session;
    session.accountId = QStringLiteral("acc");
    session.accountNo = QStringLiteral("1001");
    session.locationId = QStringLiteral("L1");
    session.locationName = QStringLiteral("Tạp hóa Minh Anh");
    session.role = role;
    container.read(sessionProvider).set(session);
}

}  // namespace vyk::test
