#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

#include "domain/search/product_search.h"

namespace vyk {

class FavoriteGroupsNotifier;

/// The product picker of one favourite list, without widgets: the search,
/// the products it shows and the ticks, each tick one server write.
class FavoritePickerState : public QObject {
    Q_OBJECT
public:
    FavoritePickerState(FavoriteGroupsNotifier& notifier, int listIndex, ProductSearchIndex catalogue,
                        std::function<void(QString)> snack, QObject* parent = nullptr);

    const ProductSearchIndex& catalogue() const { return _catalogue; }
    /// Positions in the catalogue of the products shown, in its order.
    const std::vector<std::size_t>& shown() const { return _shown; }
    const QString& search() const { return _search; }
    /// Filters at once; accents and case are ignored, the code is searched too.
    void setSearch(const QString& text);
    /// The product ids of the list, as the server last accepted them.
    QSet<QString> ticked() const;
    bool busy() const { return _busy; }

    /// Ticks or unticks; dropped while another tick runs.
    QCoro::Task<void> toggle(QString productId);

signals:
    /// The shown rows changed (a new search).
    void rowsChanged();
    /// The ticks or the busy flag changed.
    void ticksChanged();

private:
    FavoriteGroupsNotifier& _notifier;
    int _listIndex;
    ProductSearchIndex _catalogue;
    std::function<void(QString)> _snack;
    std::vector<std::size_t> _shown;
    QString _search;
    bool _busy = false;
};

}  // namespace vyk
