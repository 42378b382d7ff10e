#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/pos_settings.h"

namespace vyk {

class ApiConfigNotifier;
namespace db {
class PosDatabase;
}

/// The stored device settings could not be loaded (or an operation that needs
/// them waited in vain).
class PosSettingsUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Holds the device settings document: loading, a document, or an error. Every
/// change writes the whole document under "pos.settings" first and publishes
/// it after; a failed write changes no state.
///
/// Changes never wait between reading the current document and writing the
/// new one, so two changes cannot overwrite each other; an operation that had
/// to wait for the load reads the document after that wait.
class PosSettingsNotifier : public QObject {
    Q_OBJECT
public:
    enum class Status { loading, ready, failed };
    /// Gives the database to read and write (the provider's current one).
    using DatabaseSource = std::function<QCoro::Task<db::PosDatabase*>()>;
    using Edit = std::function<PosSettings(const PosSettings&)>;
    static constexpr std::chrono::milliseconds kStoreInfoWait{3000};

    /// `apiConfig` (may be null) is told the API configuration on save.
    PosSettingsNotifier(DatabaseSource database, ApiConfigNotifier* apiConfig, QObject* parent = nullptr);
    ~PosSettingsNotifier() override;

    /// Starts loading at the first reader; later calls do nothing.
    void start();
    /// The database changed: forget the document and load again (the first
    /// call only starts the load).
    void reload();

    Status status() const { return _status; }
    /// The document when ready, else null.
    const PosSettings* value() const { return _status == Status::ready ? &_value : nullptr; }
    /// The document, or the default one while there is none.
    PosSettings valueOrDefault() const { return _status == Status::ready ? _value : PosSettings{}; }
    QString errorText() const { return _error; }

    /// The document, after the load; throws PosSettingsUnavailable when it failed.
    QCoro::Task<PosSettings> document();

    /// Writes the document, publishes its API configuration, then takes it as
    /// the state. Throws when the write fails (nothing changes then).
    QCoro::Task<void> save(PosSettings settings);
    /// Applies `edit` to the current document (after the load) and saves the
    /// result: screens change only the fields they edit.
    QCoro::Task<void> update(Edit edit);
    /// Saves a copy with the mode unless there is no document or it holds the mode.
    QCoro::Task<void> setLastSaleMode(SaleMode mode);
    /// Replaces the designed templates, their ids and their store; each switch
    /// only when given. Does not publish the API configuration.
    QCoro::Task<void> setDesignedTemplates(QMap<QString, QString> templateIds, QString locationId,
                                           QMap<QString, QString> templates,
                                           std::optional<bool> useDesignedInvoice = std::nullopt,
                                           std::optional<bool> useDesignedOrder = std::nullopt);
    /// Moves the typed store header to the store being entered, waiting at most
    /// 3 s for the load (then throws PosSettingsUnavailable). Does not publish
    /// the API configuration.
    QCoro::Task<void> bindStoreInfoToLocation(QString locationId, std::optional<QString> previousLocationId);
    /// How long the binding waits for the load (kStoreInfoWait unless a test
    /// shortens it).
    void setStoreInfoWait(std::chrono::milliseconds wait) { _storeInfoWait = wait; }
    std::chrono::milliseconds storeInfoWait() const { return _storeInfoWait; }

signals:
    /// After every change of status or document.
    void changed();

private:
    QCoro::Task<void> build(int generation);
    QCoro::Task<db::PosDatabase*> database();
    /// Starts the load if needed and waits until the status leaves loading.
    QCoro::Task<void> settle();
    const PosSettings& readyDocument() const;
    /// Writes (with the backup of unclean stored text) and takes the document.
    void commit(db::PosDatabase& database, const PosSettings& settings, bool publishApiConfig);

    DatabaseSource _source;
    std::chrono::milliseconds _storeInfoWait = kStoreInfoWait;
    ApiConfigNotifier* _apiConfig;
    db::PosDatabase* _database = nullptr;
    bool _started = false;
    int _generation = 0;
    Status _status = Status::loading;
    PosSettings _value;
    QString _error;
    /// Stored text that did not read cleanly, kept aside by the next save.
    std::optional<QString> _uncleanText;
};

}  // namespace vyk
