#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "application/favorites/favorite_group.h"
#include "domain/catalog/product.h"

namespace vyk {

class FavoriteGroupsNotifier;

/// What only the favourites screen's widgets can do.
struct FavoritesScreenHost {
    /// The name prompt: the trimmed name, or none when closed without one.
    std::function<QCoro::Task<std::optional<QString>>(QString title, QString initial)> promptName;
    /// The delete question (a dangerous action); true to go on.
    std::function<QCoro::Task<bool>(QString message)> confirmDelete;
    std::function<void(QString)> snack;
};

/// The favourites screen without widgets: which list shows, whether a change
/// runs, and the changes with their prompts and reports. One change at a
/// time; a second one asked meanwhile is dropped without a word.
class FavoritesScreenState : public QObject {
    Q_OBJECT
public:
    FavoritesScreenState(FavoriteGroupsNotifier& notifier, FavoritesScreenHost host, QObject* parent = nullptr);

    FavoriteGroupsNotifier& notifier() const { return _notifier; }
    /// The lists shown, empty while loading or failed.
    const std::vector<FavoriteGroup>& groups() const;
    /// The selected index clamped to the lists; -1 without lists.
    int shownIndex() const;
    void select(int index);
    bool busy() const { return _busy; }

    /// The shown list's products found in `catalogue`, in list order; ids
    /// this terminal lacks are left out.
    std::vector<Product> shownProducts(const QHash<QString, Product>& catalogue) const;

    QCoro::Task<void> addGroup();
    QCoro::Task<void> renameGroup(int index);
    QCoro::Task<void> deleteGroup(int index);
    QCoro::Task<void> removeProduct(int index, QString productId);

    /// Runs one change: false when another runs or it failed (reported).
    QCoro::Task<bool> run(std::function<QCoro::Task<void>()> change);

    /// name + " (" + number of ids + ")".
    static QString chipLabel(const FavoriteGroup& group);
    static QString deleteQuestion(const QString& name);
    /// A maintenance failure as the cashier reads it.
    static QString maintenanceText(const QString& message);

signals:
    void changed();

private:
    FavoriteGroupsNotifier& _notifier;
    FavoritesScreenHost _host;
    int _selected = 0;
    bool _busy = false;
};

}  // namespace vyk
