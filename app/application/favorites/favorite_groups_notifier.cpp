/*
 * Keeps the favourite lists of one account and location in step between the settings store, the
 * server and the shown state. A start launches load, which takes the cached text if there is some,
 * else asks the server, and after a failed fetch tries the older settings keys. An edit checks the
 * identity, waits for a running load or refresh, changes a copy, writes to the server and then
 * goes through commit. The _generation counter voids answers that began before a newer start, and
 * _commits voids a refresh overtaken by an edit. The settled signal wakes whoever waits.
 */
#include "application/favorites/favorite_groups_notifier.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <exception>
#include <stdexcept>

#include "domain/errors/maintenance_exception.h"
#include "domain/gateway/maintenance_gateway.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/repository/settings_repository.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

const QString kFavoriteGroupsLogTag = QStringLiteral("ui");
const QString kFavoritesOwnerKey = QStringLiteral("favorites.groups.owner");
const QString kFavoritesOldGroupsKey = QStringLiteral("favorites.groups");
const QString kFavoritesOldIdsKey = QStringLiteral("favorites.productIds");

// Two ids decide; other identity fields may differ. An unset first argument matches no store.
bool sameFavoritesStore(const std::optional<PosIdentity>& a, const PosIdentity& b) {
    return a && a->accountId == b.accountId && a->locationId == b.locationId;
}

// Rethrowing is how the stored exception gets its type back. The pointer must not be null, as
// rethrowing a null one is undefined.
QString favoriteErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const MaintenanceException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// A code, not a text for the user: FavoritesScreenState::maintenanceText compares against it and
// swaps in a translated sentence.
const QString FavoriteGroupsNotifier::kNotLoggedIn = QStringLiteral("favorites.notLoggedIn");

// Already translated, because maintenanceText passes every message other than kNotLoggedIn through
// unchanged.
QString FavoriteGroupsNotifier::loadFailedText() {
    return pickText(QStringLiteral("Không tải được danh sách ưa thích."),
                    QStringLiteral("The favourite lists could not be loaded."),
                    QStringLiteral("Impossible de charger les listes de favoris."));
}

void FavoriteGroupsNotifier::start(FavoriteGroupsDeps deps) {
    _deps = std::move(deps);
    // Raised before the state is reset, so a load, refresh or edit still waiting on the server
    // finds its own number outdated when it resumes.
    const std::uint64_t generation = ++_generation;
    _state = FavoriteGroupsState{};
    _loadedFor.reset();
    // Shows the loading state first; with a filled cache, load can finish before start returns and
    // emit changed a second time.
    emit changed();
    std::optional<PosIdentity> identity = _deps.identity ? _deps.identity() : std::nullopt;
    // A half-filled identity counts as none: account "7" with an empty location loads nothing and
    // never becomes part of a cache key.
    if (identity && (identity->accountId.isEmpty() || identity->locationId.isEmpty())) identity.reset();
    // Runs on by itself; a newer start makes its result void.
    load(generation, std::move(identity));
}

// Takes its arguments by value because the coroutine outlives the call in start. Before the first
// co_await it runs straight through, so a cache hit needs no event loop turn.
QCoro::Task<void> FavoriteGroupsNotifier::load(std::uint64_t generation, std::optional<PosIdentity> identity) {
    QPointer<FavoriteGroupsNotifier> self(this);
    // The common end of a load. The identity is recorded on failure too, and settled comes last,
    // so a resumed waiter sees isLoading already false and the outcome in place.
    const auto finish = [&](std::optional<std::vector<FavoriteGroup>> value, QString error) {
        _state.isLoading = false;
        _state.value = std::move(value);
        _state.error = std::move(error);
        _loadedFor = identity;
        emit changed();
        emit settled();
    };
    if (!identity) {
        // No store means an empty set without an error; edits are then turned away by
        // requireIdentity, not by a load failure.
        finish(std::vector<FavoriteGroup>{}, {});
        co_return;
    }
    std::optional<QString> cached;
    try {
        if (!_deps.settings) throw std::runtime_error("no settings store");
        cached = _deps.settings->get(favoritesGroupsKeyFor(*identity));
        // Empty text is a cache miss and goes on to the server. Text that cannot be decoded ends
        // in the catch below, and the server is not asked.
        if (cached && !cached->isEmpty()) {
            finish(decodeFavoriteGroups(*cached), {});
            co_return;
        }
    } catch (...) {
        const QString detail = favoriteErrorText(std::current_exception());
        log::error(kFavoriteGroupsLogTag, QStringLiteral("favorite groups cache unreadable"), detail);
        finish(std::nullopt, detail);
        co_return;
    }

    // Carried out of the catch so that the check for a destroyed or restarted notifier covers
    // failures as well as answers.
    std::exception_ptr fetchError;
    std::vector<FavoriteGroup> fetched;
    try {
        auto gateway = _deps.gateway ? _deps.gateway() : nullptr;
        if (!gateway) throw std::runtime_error("no maintenance gateway");
        const auto groups = co_await gateway->getFavourites(*identity);
        // Tested before persist, so an outdated answer is not written. The self test must come
        // first, since _generation is a member and is gone with the object.
        if (!self || generation != _generation) co_return;
        for (const FavouriteGroup& group : groups) fetched.push_back({group.id, group.name, group.productIds});
        persist(*identity, fetched);
    } catch (...) {
        fetchError = std::current_exception();
    }
    if (!self || generation != _generation) co_return;
    if (!fetchError) {
        finish(std::move(fetched), {});
        co_return;
    }
    log::warn(kFavoriteGroupsLogTag, QStringLiteral("favorite groups fetch failed, using cache"),
              favoriteErrorText(fetchError));
    try {
        finish(fallbackAfterFetchFailure(), {});
    } catch (...) {
        const QString detail = favoriteErrorText(std::current_exception());
        log::error(kFavoriteGroupsLogTag, QStringLiteral("favorite groups cache unreadable"), detail);
        finish(std::nullopt, detail);
    }
}

// Reads the older keys, lists before plain ids, and returns an empty set when neither holds
// anything. Needs a settings store; load has already thrown if there was none.
std::vector<FavoriteGroup> FavoriteGroupsNotifier::fallbackAfterFetchFailure() {
    // Once any store's lists were written, the old single-terminal keys no
    // longer speak for this store.
    if (_deps.settings->get(kFavoritesOwnerKey)) return {};
    const auto oldGroups = _deps.settings->get(kFavoritesOldGroupsKey);
    if (oldGroups && !oldGroups->isEmpty()) return decodeFavoriteGroups(*oldGroups);
    const auto oldIds = _deps.settings->get(kFavoritesOldIdsKey);
    if (oldIds && !oldIds->isEmpty()) {
        const auto parsed = json::parse(*oldIds);
        if (!parsed || !parsed->is_array()) throw std::invalid_argument("favorites.productIds is not a JSON array");
        QStringList ids;
        // The JSON dump is the fallback text, so a numeric 12 can still become the id "12".
        for (const Json& item : *parsed) ids << json::textOr(item, QString::fromStdString(item.dump()));
        // The stored ids ["a","b"] become one list holding a and b. It has no favouriteId, so
        // deleteGroup can drop it without a server call.
        if (!ids.isEmpty()) return {FavoriteGroup{std::nullopt, QStringLiteral("Ưa thích"), ids}};
    }
    return {};
}

// Waits in a loop, because another waiter woken by the same signal may already have begun a new
// refresh.
QCoro::Task<void> FavoriteGroupsNotifier::refreshFromServer() {
    while (busyLoading()) co_await qCoro(this, &FavoriteGroupsNotifier::settled);
    if (!_loadedFor || _state.hasError()) co_return;
    const PosIdentity identity = *_loadedFor;
    const std::uint64_t generation = _generation;
    // An edit past its own wait can commit while this request is out. If the count was 3 here and
    // is 4 at the answer, the fetched lists predate that edit and are dropped.
    const std::uint64_t commits = _commits;
    QPointer<FavoriteGroupsNotifier> self(this);
    _state.refreshing = true;
    emit changed();
    std::exception_ptr failure;
    std::vector<FavoriteGroup> fetched;
    try {
        auto gateway = _deps.gateway ? _deps.gateway() : nullptr;
        if (!gateway) throw std::runtime_error("no maintenance gateway");
        const auto groups = co_await gateway->getFavourites(identity);
        for (const FavouriteGroup& group : groups) fetched.push_back({group.id, group.name, group.productIds});
    } catch (...) {
        failure = std::current_exception();
    }
    // Leaving without settled strands nobody after a restart: start has replaced the state, and
    // the newer load emits the signal.
    if (!self || generation != _generation) co_return;
    if (failure) {
        log::warn(kFavoriteGroupsLogTag, QStringLiteral("favorite groups refresh failed, keeping cache"),
                  favoriteErrorText(failure));
    } else if (commits == _commits) {
        // Stored first, shown second, so a failed write leaves the shown lists as they were.
        try {
            persist(identity, fetched);
            _state.value = std::move(fetched);
        } catch (...) {
            log::warn(kFavoriteGroupsLogTag, QStringLiteral("favorite groups refresh not stored"),
                      favoriteErrorText(std::current_exception()));
        }
    }
    // Reached after success, failure and a dropped answer alike; edits held back by the refreshing
    // flag depend on it.
    _state.refreshing = false;
    emit changed();
    emit settled();
}

// Read anew for each edit, before any waiting, so the edit stays bound to the store it was asked
// for.
PosIdentity FavoriteGroupsNotifier::requireIdentity() const {
    std::optional<PosIdentity> identity = _deps.identity ? _deps.identity() : std::nullopt;
    if (!identity || identity->accountId.isEmpty() || identity->locationId.isEmpty())
        throw MaintenanceException(kNotLoggedIn);
    return *identity;
}

QCoro::Task<std::vector<FavoriteGroup>> FavoriteGroupsNotifier::listsForChange(const PosIdentity& identity) {
    while (busyLoading()) co_await qCoro(this, &FavoriteGroupsNotifier::settled);
    // The lists of another store, or none at all, must not be written over
    // this store's cache.
    if (!_state.value || _state.hasError() || !sameFavoritesStore(_loadedFor, identity))
        throw MaintenanceException(loadFailedText());
    // A copy: returning the member itself would move the shown lists away.
    std::vector<FavoriteGroup> copy = *_state.value;
    co_return copy;
}

// Sends the whole list, not a difference. Callers keep the returned id as favouriteId, which is
// how a list saved without one obtains it.
QCoro::Task<QString> FavoriteGroupsNotifier::saveRemote(PosIdentity identity, FavoriteGroup group) {
    auto gateway = _deps.gateway ? _deps.gateway() : nullptr;
    if (!gateway) throw std::runtime_error("no maintenance gateway");
    // Named locals: GCC 12 destroys a temporary built inside a co_await
    // expression twice, which drops a shared string's count below its users.
    const QString userName = _deps.userName ? _deps.userName() : QString();
    const FavouriteSaveOptions options;
    co_return co_await gateway->saveFavourite(identity, group.favouriteId, group.name, group.productIds, userName,
                                              options);
}

void FavoriteGroupsNotifier::persist(const PosIdentity& identity, const std::vector<FavoriteGroup>& groups) {
    if (!_deps.settings) throw std::runtime_error("no settings store");
    // The lists go first: if this write throws, the owner key stays unset and the older keys can
    // still serve as fallback.
    _deps.settings->set(favoritesGroupsKeyFor(identity), encodeFavoriteGroups(groups));
    _deps.settings->set(kFavoritesOwnerKey, favoritesOwnerOf(identity));
}

void FavoriteGroupsNotifier::commit(const PosIdentity& identity, std::uint64_t generation,
                                    const std::vector<FavoriteGroup>& groups) {
    // Written before the checks below, so a change the server took reaches its own store's cache
    // even if the user has moved to another store meanwhile.
    persist(identity, groups);
    if (generation != _generation || !sameFavoritesStore(_loadedFor, identity)) return;
    ++_commits;
    _state.value = groups;
    emit changed();
}

QCoro::Task<void> FavoriteGroupsNotifier::addGroup(QString name) {
    const PosIdentity identity = requireIdentity();
    auto groups = co_await listsForChange(identity);
    // Taken after the wait, so that it belongs to the lists just copied; a start may have run
    // while waiting.
    const std::uint64_t generation = _generation;
    QPointer<FavoriteGroupsNotifier> self(this);
    FavoriteGroup fresh;
    fresh.name = name;
    const QString id = co_await saveRemote(identity, fresh);
    if (!self) co_return;
    // Appended at the end, which FavoritesScreenState::addGroup relies on to select the new list.
    groups.push_back(FavoriteGroup{id, name, {}});
    commit(identity, generation, groups);
}

QCoro::Task<void> FavoriteGroupsNotifier::renameGroup(int index, QString name) {
    const PosIdentity identity = requireIdentity();
    auto groups = co_await listsForChange(identity);
    // Checked after the wait, when the count is final. An index outside the lists ends the edit
    // quietly, without a throw.
    if (index < 0 || index >= static_cast<int>(groups.size())) co_return;
    const std::uint64_t generation = _generation;
    QPointer<FavoriteGroupsNotifier> self(this);
    FavoriteGroup renamed = groups[index];
    renamed.name = name;
    renamed.favouriteId = co_await saveRemote(identity, renamed);
    if (!self) co_return;
    groups[index] = renamed;
    commit(identity, generation, groups);
}

QCoro::Task<void> FavoriteGroupsNotifier::deleteGroup(int index) {
    const PosIdentity identity = requireIdentity();
    auto groups = co_await listsForChange(identity);
    if (index < 0 || index >= static_cast<int>(groups.size())) co_return;
    const std::uint64_t generation = _generation;
    QPointer<FavoriteGroupsNotifier> self(this);
    // A list without an id is only removed locally. The reference stays valid across the co_await
    // because groups is not touched until the erase.
    if (const auto& id = groups[index].favouriteId) {
        auto gateway = _deps.gateway ? _deps.gateway() : nullptr;
        if (!gateway) throw std::runtime_error("no maintenance gateway");
        co_await gateway->deleteFavourite(identity, *id);
        if (!self) co_return;
    }
    groups.erase(groups.begin() + index);
    commit(identity, generation, groups);
}

QCoro::Task<void> FavoriteGroupsNotifier::toggleProduct(int index, QString productId) {
    const PosIdentity identity = requireIdentity();
    auto groups = co_await listsForChange(identity);
    if (index < 0 || index >= static_cast<int>(groups.size())) co_return;
    const std::uint64_t generation = _generation;
    QPointer<FavoriteGroupsNotifier> self(this);
    FavoriteGroup toggled = groups[index];
    // With ids a and b, toggling b leaves a, and toggling c gives a, b, c. One call removes a
    // single occurrence.
    const qsizetype at = toggled.productIds.indexOf(productId);
    if (at >= 0) {
        toggled.productIds.removeAt(at);
    } else {
        toggled.productIds << productId;
    }
    toggled.favouriteId = co_await saveRemote(identity, toggled);
    if (!self) co_return;
    groups[index] = toggled;
    commit(identity, generation, groups);
}

}  // namespace vyk
