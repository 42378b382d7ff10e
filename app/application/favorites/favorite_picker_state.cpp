/*
 * Holds the search and the tick handling of the picker for one favourite list. The search turns
 * text into catalogue positions, and ticks are read from the notifier rather than stored, so they
 * change when the notifier accepts an edit. A toggle runs through the notifier, and its failure
 * becomes a message for the snack callback.
 */
#include "application/favorites/favorite_picker_state.h"

#include <QPointer>
#include <exception>
#include <numeric>

#include "application/favorites/favorite_groups_notifier.h"
#include "application/favorites/favorites_screen_state.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/log.h"
#include "domain/search/vn_search_key.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

const QString kFavoritePickerLogTag = QStringLiteral("ui");

}  // namespace

FavoritePickerState::FavoritePickerState(FavoriteGroupsNotifier& notifier, int listIndex,
                                         ProductSearchIndex catalogue, std::function<void(QString)> snack,
                                         QObject* parent)
    : QObject(parent),
      _notifier(notifier),
      _listIndex(listIndex),
      _catalogue(std::move(catalogue)),
      _snack(std::move(snack)) {
    _shown.resize(_catalogue.size());
    // Without a search every product is shown: three products give positions 0, 1, 2.
    std::iota(_shown.begin(), _shown.end(), std::size_t{0});
    connect(&_notifier, &FavoriteGroupsNotifier::changed, this, &FavoritePickerState::ticksChanged);
}

void FavoritePickerState::setSearch(const QString& text) {
    if (text == _search) return;
    _search = text;
    const QString key = vnSearchKey(text);
    // Text that leaves no key, not just empty text, brings the full catalogue back.
    if (key.isEmpty()) {
        _shown.resize(_catalogue.size());
        std::iota(_shown.begin(), _shown.end(), std::size_t{0});
    } else {
        _shown = _catalogue.matching(key);
    }
    emit rowsChanged();
}

QSet<QString> FavoritePickerState::ticked() const {
    const auto& state = _notifier.state();
    // The list may be gone or the lists reloading while the picker is open, so a missing list
    // yields no ticks.
    if (!state.value || state.hasError() || _listIndex < 0 || _listIndex >= static_cast<int>(state.value->size()))
        return {};
    const QStringList& ids = (*state.value)[_listIndex].productIds;
    return QSet<QString>(ids.begin(), ids.end());
}

QCoro::Task<void> FavoritePickerState::toggle(QString productId) {
    if (_busy) co_return;
    QPointer<FavoritePickerState> self(this);
    // Set before the first wait, so a second click finds it and is dropped.
    _busy = true;
    emit ticksChanged();
    QString snack;
    try {
        co_await _notifier.toggleProduct(_listIndex, productId);
    } catch (const MaintenanceException& error) {
        log::warn(kFavoritePickerLogTag, QStringLiteral("toggle favorite product blocked (maintenance)"),
                  error.message());
        snack = FavoritesScreenState::maintenanceText(error.message());
    } catch (const std::exception& error) {
        const QString text = QString::fromStdString(error.what());
        log::warn(kFavoritePickerLogTag, QStringLiteral("toggle favorite product failed"), text);
        snack = pickText(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")) + text;
    }
    // The picker may have been closed during the server call; no member may be used before this
    // test.
    if (!self) co_return;
    // Still busy here, so a toggle started from within the callback is dropped.
    if (!snack.isEmpty() && _snack) _snack(snack);
    _busy = false;
    emit ticksChanged();
}

}  // namespace vyk
