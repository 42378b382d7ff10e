/*
 * Loads the settings document from the database, holds the current value and saves each change as
 * a whole. start() and reload() launch build(), which ends in ready or failed and emits changed();
 * callers needing the document wait for that in settle(). Writes go through commit(), which stores
 * first and updates memory afterwards.
 */
#include "core/pos_settings_notifier.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QStringList>
#include <string>

#include "data/local/pos_database.h"
#include "data/local/upload_holds.h"
#include "data/remote/api_config_notifier.h"
#include "domain/log.h"
#include "domain/wait_at_most.h"

namespace vyk {

PosSettingsNotifier::PosSettingsNotifier(DatabaseSource database, ApiConfigNotifier* apiConfig, QObject* parent)
    : QObject(parent), _source(std::move(database)), _apiConfig(apiConfig) {}

PosSettingsNotifier::~PosSettingsNotifier() = default;

void PosSettingsNotifier::start() {
    // settle() calls this on every access, so only the first call may launch a load.
    if (_started) return;
    _started = true;
    build(_generation);
}

void PosSettingsNotifier::reload() {
    if (!_started) {
        start();
        return;
    }
    // A build still waiting for its database finds its number outdated and ends without touching
    // the new state.
    ++_generation;
    _database = nullptr;
    _status = Status::loading;
    _error.clear();
    _uncleanText.reset();
    _started = true;
    emit changed();
    build(_generation);
}

// The notifier may be destroyed or reloaded while the source is awaited. `self` is tested before
// _generation because a member must not be read once the object is gone.
QCoro::Task<void> PosSettingsNotifier::build(int generation) {
    QPointer<PosSettingsNotifier> self(this);
    db::PosDatabase* database = nullptr;
    QString failure;
    try {
        database = co_await _source();
        if (!database) failure = QStringLiteral("no database");
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || generation != _generation) co_return;  // a newer load replaced this one
    // Set even if reading the settings then fails, so save() can still replace an unreadable
    // document.
    _database = database;

    std::optional<QString> stored;
    if (failure.isEmpty()) {
        try {
            stored = database->getSetting(PosSettings::kSettingKey);
            QStringList problems;
            // No stored text is not a failure: a new terminal starts with defaults. With problems
            // the value is still used, but the raw text is remembered for commit() to back up.
            _value = stored ? PosSettings::fromJsonText(*stored, &problems) : PosSettings{};
            if (!problems.isEmpty()) _uncleanText = stored;
        } catch (const PosSettingsFormatError& error) {
            _uncleanText = stored;
            failure = QString::fromUtf8(error.what());
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (failure.isEmpty()) {
        _status = Status::ready;
    } else {
        _status = Status::failed;
        _error = failure;
        log::warn(QStringLiteral("core"), QStringLiteral("device settings unreadable"), failure);
    }
    emit changed();
}

// Loops because changed() can also be emitted by a reload that is still loading. It returns after
// a failed load too; readyDocument() is what turns that into an exception.
QCoro::Task<void> PosSettingsNotifier::settle() {
    start();
    QPointer<PosSettingsNotifier> self(this);
    while (self && _status == Status::loading) co_await qCoro(this, &PosSettingsNotifier::changed);
    if (!self) throw PosSettingsUnavailable("device settings are gone");
}

// The reference shows whatever the next commit or load puts there, so copy the value before any
// further wait.
const PosSettings& PosSettingsNotifier::readyDocument() const {
    if (_status == Status::failed)
        throw PosSettingsUnavailable(("device settings unreadable: " + _error).toStdString());
    if (_status == Status::loading) throw PosSettingsUnavailable("device settings still loading");
    return _value;
}

QCoro::Task<PosSettings> PosSettingsNotifier::document() {
    co_await settle();
    co_return readyDocument();
}

// Needs only a database, not a readable document, unlike document().
QCoro::Task<db::PosDatabase*> PosSettingsNotifier::database() {
    co_await settle();
    if (!_database) throw PosSettingsUnavailable(("no database for the device settings: " + _error).toStdString());
    co_return _database;
}

// Has no suspension point, so no other coroutine on this thread runs between the write and the
// update of memory. If the transaction throws, the lines after it are skipped and the old value
// and status stay.
void PosSettingsNotifier::commit(db::PosDatabase& database, const PosSettings& settings, bool publishApiConfig) {
    const QString text = settings.toJsonText();
    database.transaction([&] {
        // Text that did not read cleanly is kept before it is replaced, so a
        // damaged field never silently costs the values beside it.
        if (_uncleanText) database.setSetting(PosSettings::kBackupKey, *_uncleanText);
        database.setSetting(PosSettings::kSettingKey, text);
        // Uploads made for the server being left wait for it, in the same
        // write, so no drain in between sends them to the new one.
        if (_status == Status::ready) {
            // Compares with the old _value, so it has to run before that is replaced. Before a
            // successful load _value does not describe the stored server, hence the ready test.
            db::upload_holds::onServerChange(database, uploadServerOf(_value.apiConfig),
                                             uploadServerOf(settings.apiConfig));
        }
    });
    if (_uncleanText) log::warn(QStringLiteral("core"), QStringLiteral("unreadable device settings kept as backup"));
    // Cleared only after the write, so a failed save keeps the text for the next try and later
    // saves leave the backup alone.
    _uncleanText.reset();
    // Callers that do not touch the API configuration pass false, and the notifier pointer may be
    // null.
    if (publishApiConfig && _apiConfig) _apiConfig->setState(settings.apiConfig);
    _value = settings;
    _status = Status::ready;
    _error.clear();
    emit changed();
}

QCoro::Task<void> PosSettingsNotifier::save(PosSettings settings) {
    db::PosDatabase* db = co_await database();
    commit(*db, settings, true);
}

// Throws after a failed load, where save() can still write, because an edit needs a current
// document to start from.
QCoro::Task<void> PosSettingsNotifier::update(Edit edit) {
    co_await settle();
    // Read after the wait, write before the next one.
    const PosSettings& current = readyDocument();
    commit(*_database, edit(current), true);
}

QCoro::Task<void> PosSettingsNotifier::setLastSaleMode(SaleMode mode) {
    // Never waits for a load: before the settings are ready the mode is simply not remembered, and
    // an unchanged mode costs no write.
    if (_status != Status::ready || _value.lastSaleMode == mode) co_return;
    PosSettings copy = _value;
    copy.lastSaleMode = mode;
    commit(*_database, copy, true);
}

// Both maps are replaced whole, not merged, so templates absent from the arguments disappear. A
// switch without a value keeps its setting.
QCoro::Task<void> PosSettingsNotifier::setDesignedTemplates(QMap<QString, QString> templateIds, QString locationId,
                                                            QMap<QString, QString> templates,
                                                            std::optional<bool> useDesignedInvoice,
                                                            std::optional<bool> useDesignedOrder) {
    co_await settle();
    PosSettings copy = readyDocument();
    copy.designedTemplates = std::move(templates);
    copy.designedTemplateIds = std::move(templateIds);
    copy.designedTemplatesLocationId = std::move(locationId);
    if (useDesignedInvoice) copy.useDesignedInvoice = *useDesignedInvoice;
    if (useDesignedOrder) copy.useDesignedOrder = *useDesignedOrder;
    commit(*_database, copy, false);
}

QCoro::Task<void> PosSettingsNotifier::bindStoreInfoToLocation(QString locationId,
                                                               std::optional<QString> previousLocationId) {
    // The load goes on after a time-out; only this binding gives up.
    const std::chrono::milliseconds wait = _storeInfoWait;
    const std::optional<PosSettings> loaded = co_await waitAtMost(wait, document());
    if (!loaded)
        throw PosSettingsUnavailable("device settings not loaded within " + std::to_string(wait.count()) + " ms");
    const PosSettings& current = readyDocument();  // the state now, not the copy from the wait
    const PosSettings next = storeInfoForLocation(current, locationId, previousLocationId);
    // An equal result means no write and no changed() signal.
    if (next == current) co_return;
    commit(*_database, next, false);
}

}  // namespace vyk
