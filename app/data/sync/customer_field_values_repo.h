#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

namespace vyk {

class CustomerFieldValuesGateway;
struct CustomFieldDef;

namespace db {
class PosDatabase;
}

/// One customer's custom-field values for the screens: live from the server
/// with a short wait, else from the local store; and the values entered at the
/// counter.
class CustomerFieldValuesRepo : public std::enable_shared_from_this<CustomerFieldValuesRepo> {
public:
    using Values = QHash<QString, QString>;

    CustomerFieldValuesRepo(std::shared_ptr<db::PosDatabase> database, QString accountId,
                            std::shared_ptr<CustomerFieldValuesGateway> gateway,
                            std::chrono::milliseconds readLimit = std::chrono::seconds(3))
        : _database(std::move(database)),
          _accountId(std::move(accountId)),
          _gateway(std::move(gateway)),
          _readLimit(readLimit) {}

    const QString& accountId() const { return _accountId; }

    /// The server's values (stored as the customer's only values) when they
    /// come within the read limit; else the stored ones. A late answer is not
    /// cancelled: it is still stored when it comes.
    QCoro::Task<Values> load(QString customerId);
    /// The stored non-empty values (no server call).
    QCoro::Task<Values> stored(QString customerId);
    /// Stores the non-empty values entered for the customer, stamped now.
    QCoro::Task<void> remember(QString customerId, Values values);

private:
    QCoro::Task<Values> fetchAndStore(QString customerId);
    Values storedNow(const QString& customerId) const;

    std::shared_ptr<db::PosDatabase> _database;
    QString _accountId;
    std::shared_ptr<CustomerFieldValuesGateway> _gateway;
    std::chrono::milliseconds _readLimit;
};

/// One line "name: value" per field definition, in the given order, for the
/// fields that have a non-empty value, the value shown for the field's type.
QStringList customerFieldLines(const std::vector<CustomFieldDef>& fields, const QHash<QString, QString>& values);

}  // namespace vyk
