#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/session.h"

namespace vyk {

namespace db {
class PosDatabase;
}
class MasterDataGateway;
struct Customer;

/// The store's walk-in customer, as the terminal remembers it.
struct DefaultCustomerInfo {
    QString id;
    QString name;  ///< never empty
    std::optional<QString> code;
    QString categoryId;
    std::optional<QString> phone;

    bool operator==(const DefaultCustomerInfo&) const = default;
};

/// Supplies the walk-in customer of the signed-in account from the settings,
/// asking the server when none is stored. Its providers rebuild it when the
/// account changes; it reads the session and the gateway when called.
class DefaultCustomer : public QObject {
    Q_OBJECT
public:
    using SessionReader = std::function<std::optional<Session>()>;
    using GatewayReader = std::function<std::shared_ptr<MasterDataGateway>()>;

    DefaultCustomer(std::shared_ptr<db::PosDatabase> database, SessionReader session, GatewayReader gateway,
                    QObject* parent = nullptr);

    const std::optional<DefaultCustomerInfo>& state() const { return _state; }

    /// The stored walk-in customer of the signed-in account, or none.
    std::optional<DefaultCustomerInfo> read() const;
    /// Sets the state to what is stored now.
    void refresh();
    /// The stored customer, else the server's (stored for this account in one
    /// transaction); none when neither gives one.
    QCoro::Task<std::optional<DefaultCustomerInfo>> ensureLoaded();

    /// Stores a walk-in customer for an account: the six keys in one transaction.
    static void store(db::PosDatabase& database, const QString& accountId, const DefaultCustomerInfo& info);
    /// Stores the walk-in customer as the server gave it (name trimmed, blank
    /// code and phone as none).
    static void storeFromServer(db::PosDatabase& database, const QString& accountId, const Customer& customer);

signals:
    void changed();

private:
    void setState(const std::optional<DefaultCustomerInfo>& state);

    std::shared_ptr<db::PosDatabase> _database;
    SessionReader _session;
    GatewayReader _gateway;
    std::optional<DefaultCustomerInfo> _state;
};

}  // namespace vyk
