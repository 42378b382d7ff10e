/*
 * Drives the favourites screen: which list is selected, the dialogs around an edit, and the report
 * of its outcome. An edit asks the host for a name or a confirmation where needed, then passes
 * through run, which admits one at a time and turns exceptions into snack messages. The lists
 * themselves stay in the notifier, whose changed signal is forwarded. Dialogs and server calls
 * suspend, so self is tested before members are used again.
 */
#include "application/favorites/favorites_screen_state.h"

#include <QPointer>
#include <algorithm>
#include <exception>

#include "application/favorites/favorite_groups_notifier.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

const QString kFavoritesScreenLogTag = QStringLiteral("ui");

}  // namespace

FavoritesScreenState::FavoritesScreenState(FavoriteGroupsNotifier& notifier, FavoritesScreenHost host,
                                           QObject* parent)
    : QObject(parent), _notifier(notifier), _host(std::move(host)) {
    connect(&_notifier, &FavoriteGroupsNotifier::changed, this, &FavoritesScreenState::changed);
}

const std::vector<FavoriteGroup>& FavoritesScreenState::groups() const {
    // Static because a reference is returned. The other branch refers into the notifier's state,
    // so callers should not hold it across a change.
    static const std::vector<FavoriteGroup> none;
    const auto& state = _notifier.state();
    return state.value && !state.hasError() ? *state.value : none;
}

int FavoritesScreenState::shownIndex() const {
    const int count = static_cast<int>(groups().size());
    if (count == 0) return -1;
    // The selection can outlive its list: with _selected 5 and three lists, 2 is shown. The stored
    // value is left alone.
    return std::clamp(_selected, 0, count - 1);
}

void FavoritesScreenState::select(int index) {
    if (index == _selected) return;
    // Not range-checked here; shownIndex clamps it on reading.
    _selected = index;
    emit changed();
}

std::vector<Product> FavoritesScreenState::shownProducts(const QHash<QString, Product>& catalogue) const {
    std::vector<Product> out;
    const int shown = shownIndex();
    if (shown < 0) return out;
    for (const QString& id : groups()[shown].productIds) {
        // Ids the catalogue lacks are skipped: a, x, b without x gives a, b. A position in the
        // result therefore need not match one in productIds.
        const auto found = catalogue.constFind(id);
        if (found != catalogue.constEnd()) out.push_back(*found);
    }
    return out;
}

// A list "Tea" with three ids reads "Tea (3)", counting ids the catalogue does not know as well.
QString FavoritesScreenState::chipLabel(const FavoriteGroup& group) {
    return group.name + QStringLiteral(" (") + QString::number(group.productIds.size()) + u')';
}

QString FavoritesScreenState::deleteQuestion(const QString& name) {
    return pickText(QStringLiteral("Xóa danh sách \"") + name + QStringLiteral("\"?"),
                    QStringLiteral("Delete the list \"") + name + QStringLiteral("\"?"),
                    QStringLiteral("Supprimer la liste « ") + name + QStringLiteral(" » ?"));
}

QString FavoritesScreenState::maintenanceText(const QString& message) {
    if (message == FavoriteGroupsNotifier::kNotLoggedIn)
        return pickText(QStringLiteral("Chưa đăng nhập."), QStringLiteral("Not signed in."),
                        QStringLiteral("Non connecté."));
    return message;
}

// Returns true when the change ended without a throw, and false when it failed or another one was
// running. The change is held by value, so it lives as long as this coroutine.
QCoro::Task<bool> FavoritesScreenState::run(std::function<QCoro::Task<void>()> change) {
    if (_busy) co_return false;
    QPointer<FavoritesScreenState> self(this);
    _busy = true;
    emit changed();
    QString snack;
    try {
        co_await change();
        if (self) {
            _busy = false;
            emit changed();
        }
        // Also true when the screen state died meanwhile, which is why callers test self again
        // before selecting.
        co_return true;
    } catch (const MaintenanceException& error) {
        log::warn(kFavoritesScreenLogTag, QStringLiteral("favorite groups update blocked (maintenance)"),
                  error.message());
        snack = maintenanceText(error.message());
    } catch (const std::exception& error) {
        const QString text = QString::fromStdString(error.what());
        log::warn(kFavoritesScreenLogTag, QStringLiteral("favorite groups update failed"), text);
        snack = pickText(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")) + text;
    }
    if (!self) co_return false;
    // Shown before busy is cleared, so a change begun from the callback is refused.
    if (_host.snack) _host.snack(snack);
    _busy = false;
    emit changed();
    co_return false;
}

QCoro::Task<void> FavoritesScreenState::addGroup() {
    if (!_host.promptName) co_return;
    QPointer<FavoritesScreenState> self(this);
    const QString title = pickText(QStringLiteral("Thêm danh sách ưa thích"), QStringLiteral("Add Favourite"),
                                   QStringLiteral("Ajouter favoris"));
    const std::optional<QString> name = co_await _host.promptName(title, QString());
    // A cancelled prompt gives no name; a name of blanks alone is treated the same way.
    if (!self || !name || name->trimmed().isEmpty()) co_return;
    const QString trimmed = name->trimmed();
    // The change is a named local: a lambda built inside co_await can be destroyed twice.
    std::function<QCoro::Task<void>()> change = [this, trimmed]() { return _notifier.addGroup(trimmed); };
    const bool done = co_await run(change);
    // The notifier appends, so growing from three lists to four selects index 3.
    if (done && self) select(static_cast<int>(groups().size()) - 1);
}

QCoro::Task<void> FavoritesScreenState::renameGroup(int index) {
    // Needed before the current name is read for the prompt. The notifier checks the index again,
    // as the lists can change while the dialog is open.
    if (!_host.promptName || index < 0 || index >= static_cast<int>(groups().size())) co_return;
    QPointer<FavoritesScreenState> self(this);
    const QString title =
        pickText(QStringLiteral("Sửa tên danh sách"), QStringLiteral("Rename the list"), QStringLiteral("Renommer la liste"));
    const std::optional<QString> name = co_await _host.promptName(title, groups()[index].name);
    if (!self || !name || name->trimmed().isEmpty()) co_return;
    const QString trimmed = name->trimmed();
    std::function<QCoro::Task<void>()> change = [this, index, trimmed]() {
        return _notifier.renameGroup(index, trimmed);
    };
    co_await run(change);
}

QCoro::Task<void> FavoritesScreenState::deleteGroup(int index) {
    if (!_host.confirmDelete || index < 0 || index >= static_cast<int>(groups().size())) co_return;
    QPointer<FavoritesScreenState> self(this);
    // Built before the wait, while the index is known to be valid.
    const QString question = deleteQuestion(groups()[index].name);
    const bool yes = co_await _host.confirmDelete(question);
    if (!yes || !self) co_return;
    std::function<QCoro::Task<void>()> change = [this, index]() { return _notifier.deleteGroup(index); };
    const bool done = co_await run(change);
    // Later lists have moved up by one, so the selection returns to the first instead of pointing
    // at a shifted neighbour.
    if (done && self) select(0);
}

QCoro::Task<void> FavoritesScreenState::removeProduct(int index, QString productId) {
    // Removal is a toggle, so the product must be in the list; an absent one would be added.
    std::function<QCoro::Task<void>()> change = [this, index, productId]() {
        return _notifier.toggleProduct(index, productId);
    };
    co_await run(change);
}

}  // namespace vyk
