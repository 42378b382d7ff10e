#include "data/local/write_turns.h"

#include <QFileInfo>
#include <QHash>

namespace vyk::db {

std::shared_ptr<WriteTurns> WriteTurns::of(const QString& path) {
    static std::mutex registryMutex;
    static QHash<QString, std::weak_ptr<WriteTurns>> registry;
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    const QString key = canonical.isEmpty() ? file.absoluteFilePath() : canonical;
    std::lock_guard lock(registryMutex);
    if (auto turns = registry.value(key).lock()) return turns;
    registry.removeIf([](const auto& entry) { return entry.value().expired(); });
    auto turns = std::make_shared<WriteTurns>();
    registry.insert(key, turns);
    return turns;
}

void WriteTurns::claim() {
    std::lock_guard lock(_mutex);
    ++_claims;
    _claimed.fetch_add(1);
}

void WriteTurns::unclaim() {
    {
        std::lock_guard lock(_mutex);
        --_claims;
        _claimed.fetch_sub(1);
    }
    _changed.notify_all();
}

void WriteTurns::giveWay(std::chrono::milliseconds limit) {
    if (_claimed.load() == 0) return;
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, limit, [this] { return _claims == 0; });
}

void WriteTurns::awaitRelease(std::chrono::steady_clock::duration slice) {
    std::unique_lock lock(_mutex);
    const std::uint64_t seen = _releases;
    _listening.fetch_add(1);
    _changed.wait_for(lock, slice, [this, seen] { return _releases != seen; });
    _listening.fetch_sub(1);
}

void WriteTurns::released() {
    // A waiter that began listening just now may miss this: it looks again
    // after its slice.
    if (_listening.load() == 0) return;
    {
        std::lock_guard lock(_mutex);
        ++_releases;
    }
    _changed.notify_all();
}

}  // namespace vyk::db
