#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <QCoro/QCoroTask>

#include "domain/catalog/product.h"
#include "domain/observable.h"
#include "ui/screens/manage/fixed_row_list_view.h"

class QLabel;

#include "ui/widgets/tab_round.h"

namespace vyk {

class LocalProductRepository;
class ManageListFilter;
class ProductManageListModel;
class ProductRepository;
class ProviderContainer;

/// "/manage/products": every product of the signed-in store, hidden ones
/// struck through, watched from the table. Enter or a click edits, Delete
/// asks before removing it from this terminal, Escape goes back.
class ProductManageScreen : public TabRoundPage {
    Q_OBJECT
public:
    ProductManageScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    ~ProductManageScreen() override;

    FixedRowListView* list() const { return _list; }
    ProductManageListModel* model() const { return _model; }
    ManageListFilter* filter() const { return _filter; }
    /// Whether the store's products are still being read on a worker.
    bool loading() const { return _loading; }

    void editRow(int row);
    void askDeleteRow(int row);
    void addProduct();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRowsOrEmpty();
    void showFiltered();
    /// Every product, as a view over the kept index: a write since the rows
    /// shown is laid in row by row.
    void showWholeIndex(LocalProductRepository& local);
    /// Shows the whole index once its first build on a worker is in.
    static QCoro::Task<> showWhenIndexed(QPointer<ProductManageScreen> screen, LocalProductRepository* local);
    /// Watches the store's products once their first read on a worker is kept.
    static QCoro::Task<> showWhenLoaded(QPointer<ProductManageScreen> screen, LocalProductRepository* local);
    void watchProducts();

    ProviderContainer& _container;
    std::function<void()> _back;
    ProductManageListModel* _model;
    FixedRowListView* _list;
    QLabel* _empty;
    QWidget* _add;
    ManageListFilter* _filter;
    std::shared_ptr<ProductRepository> _repository;
    QString _locationId;
    /// The list as the repository gave it, kept only for a repository
    /// without an index of every product.
    std::vector<Product> _all;
    /// The mark (build, rewrites) of the index the whole list shows; 0 for none.
    std::uint64_t _shownBuild = 0;
    std::uint64_t _shownRewrites = 0;
    Subscription _watch;
    /// While the store's products are first read on a worker: nothing is
    /// read here, the empty label says the list is loading.
    bool _loading = false;
    QString _emptyText;
    QString _loadingText;
};

}  // namespace vyk
