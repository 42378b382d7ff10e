#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "domain/gateway/pos_identity.h"
#include "domain/rules/rule_bundle.h"

namespace vyk {

class InvoiceRulesGateway;

namespace db {
class PosDatabase;
}

/// Pulls the invoice-rule bundle of the current account and location into the
/// local bundle store (or clears the account's bundles when the feature is
/// off) and publishes the bundle in force. Without a connection the stored
/// bundle stays in force.
class InvoiceRulesSync : public std::enable_shared_from_this<InvoiceRulesSync> {
public:
    struct Dependencies {
        std::shared_ptr<db::PosDatabase> database;
        std::shared_ptr<InvoiceRulesGateway> gateway;  ///< none on the older back ends
        std::function<PosIdentity()> identityOf;
        std::function<bool()> featureEnabled;
        std::function<void(const std::optional<RuleBundle>&)> onBundle;
    };

    explicit InvoiceRulesSync(Dependencies dependencies) : _deps(std::move(dependencies)) {}

    /// The bundle now in force; never fails.
    QCoro::Task<std::optional<RuleBundle>> refresh();

private:
    void publish(const std::optional<RuleBundle>& bundle);

    Dependencies _deps;
};

}  // namespace vyk
