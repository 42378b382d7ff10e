#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "application/favorites/favorite_group.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

class MaintenanceGateway;
class SettingsRepository;

/// What the favourite lists show: loading, the lists, or why they failed.
struct FavoriteGroupsState {
    bool isLoading = true;
    std::optional<std::vector<FavoriteGroup>> value{};
    QString error{};          ///< set when the lists could not be read here: the detail, for the log
    bool refreshing = false;  ///< asking the server again while the cache shows

    bool hasError() const { return !error.isEmpty(); }
};

/// What the notifier reads at each call.
struct FavoriteGroupsDeps {
    std::shared_ptr<SettingsRepository> settings;
    std::function<std::shared_ptr<MaintenanceGateway>()> gateway;
    /// The session's identity; none while signed out or before a store.
    std::function<std::optional<PosIdentity>()> identity;
    std::function<QString()> userName;
};

/// The favourite lists of the signed-in store. They come from this terminal's
/// cache, else from the server; every change goes to the server first and is
/// stored and shown only once the server took it. A change asked while the
/// lists load waits for them; after a failed load it is refused, so a partial
/// set never replaces the cache.
class FavoriteGroupsNotifier : public QObject {
    Q_OBJECT
public:
    /// The error code of a change asked while signed out.
    static const QString kNotLoggedIn;

    const FavoriteGroupsState& state() const { return _state; }

    /// Loads the lists of the session's store again from the cache or server.
    void start(FavoriteGroupsDeps deps);
    /// Asks the server for the store's lists and keeps them; on failure the
    /// lists shown stay. A change made meanwhile wins over the answer.
    QCoro::Task<void> refreshFromServer();

    QCoro::Task<void> addGroup(QString name);
    QCoro::Task<void> renameGroup(int index, QString name);
    QCoro::Task<void> deleteGroup(int index);
    QCoro::Task<void> toggleProduct(int index, QString productId);

    /// The refusal of a change when the lists could not be loaded.
    static QString loadFailedText();

signals:
    void changed();
    /// A load or a refresh ended, whatever its outcome.
    void settled();

private:
    QCoro::Task<void> load(std::uint64_t generation, std::optional<PosIdentity> identity);
    std::vector<FavoriteGroup> fallbackAfterFetchFailure();
    /// The lists a change starts from, once no load runs; throws the refusal.
    QCoro::Task<std::vector<FavoriteGroup>> listsForChange(const PosIdentity& identity);
    PosIdentity requireIdentity() const;
    QCoro::Task<QString> saveRemote(PosIdentity identity, FavoriteGroup group);
    void persist(const PosIdentity& identity, const std::vector<FavoriteGroup>& groups);
    /// Stores the lists under the identity the change began with; shows them
    /// only while that identity is still the loaded one.
    void commit(const PosIdentity& identity, std::uint64_t generation, const std::vector<FavoriteGroup>& groups);
    bool busyLoading() const { return _state.isLoading || _state.refreshing; }

    FavoriteGroupsDeps _deps;
    FavoriteGroupsState _state;
    std::optional<PosIdentity> _loadedFor;
    std::uint64_t _generation = 0;
    std::uint64_t _commits = 0;
};

}  // namespace vyk
