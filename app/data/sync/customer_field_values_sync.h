#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/gateway/pos_identity.h"

namespace vyk {

class CustomerFieldValuesGateway;

namespace db {
class PosDatabase;
}

/// Pulls the changes of customers' custom-field values since the last
/// complete pull, page by page, into the local value store.
class CustomerFieldValuesSync : public std::enable_shared_from_this<CustomerFieldValuesSync> {
public:
    static constexpr int kMaxPages = 400;
    static constexpr std::int64_t kPageSize = 500;

    struct Dependencies {
        std::shared_ptr<db::PosDatabase> database;
        std::shared_ptr<CustomerFieldValuesGateway> gateway;  ///< none on the older back ends
        std::function<PosIdentity()> identityOf;
        std::function<bool()> featureEnabled;
    };

    explicit CustomerFieldValuesSync(Dependencies dependencies) : _deps(std::move(dependencies)) {}

    /// "invoiceRules.customerValuesSince." followed by the account id.
    static QString sinceKey(const QString& accountId);

    /// The number of changes applied, or -1 when the pull did not run or
    /// failed; never fails.
    QCoro::Task<std::int64_t> refresh();

private:
    QCoro::Task<std::int64_t> pullPages(QString accountId);

    Dependencies _deps;
};

}  // namespace vyk
