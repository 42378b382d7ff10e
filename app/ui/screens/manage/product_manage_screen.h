#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "domain/catalog/product.h"
#include "domain/observable.h"

class QLabel;
class QListView;

namespace vyk {

class ManageListFilter;
class ProductManageListModel;
class ProductRepository;
class ProviderContainer;

/// "/manage/products": every product of the signed-in store, hidden ones
/// struck through, watched from the table. Enter or a click edits, Delete
/// asks before removing it from this terminal, Escape goes back.
class ProductManageScreen : public QWidget {
    Q_OBJECT
public:
    ProductManageScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    ~ProductManageScreen() override;

    QListView* list() const { return _list; }
    ProductManageListModel* model() const { return _model; }
    ManageListFilter* filter() const { return _filter; }

    void editRow(int row);
    void askDeleteRow(int row);
    void addProduct();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRowsOrEmpty();
    void showFiltered();

    ProviderContainer& _container;
    std::function<void()> _back;
    ProductManageListModel* _model;
    QListView* _list;
    QLabel* _empty;
    QWidget* _add;
    ManageListFilter* _filter;
    std::shared_ptr<ProductRepository> _repository;
    QString _locationId;
    std::vector<Product> _all;
    /// A write landed while a filter showed: _all is read again when the
    /// filter is cleared (a store's list is not copied on every write).
    bool _allStale = false;
    Subscription _watch;
};

}  // namespace vyk
