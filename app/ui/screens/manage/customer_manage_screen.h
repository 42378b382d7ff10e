#pragma once

#include <functional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "domain/catalog/customer.h"
#include "domain/observable.h"
#include "domain/search/customer_search.h"

class QLabel;
class QListView;

#include "ui/widgets/tab_round.h"

namespace vyk {

class CustomerRepository;
class LocalCustomerRepository;
class ManageListFilter;

class CustomerManageListModel;
class ProviderContainer;

/// "/manage/customers": the active customers, watched from the table. Enter
/// or a click edits, Delete asks before removing one from this terminal,
/// Escape goes back.
class CustomerManageScreen : public TabRoundPage {
    Q_OBJECT
public:
    CustomerManageScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    ~CustomerManageScreen() override;

    QListView* list() const { return _list; }
    CustomerManageListModel* model() const { return _model; }
    ManageListFilter* filter() const { return _filter; }

    /// Whether the customers are still being read (the list waits for them).
    bool loading() const { return _loading; }

    void editRow(int row);
    void askDeleteRow(int row);
    void addCustomer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRowsOrEmpty();
    void showFiltered();
    /// Shows the local repository's kept index, now and after every change.
    void watchIndex(const std::shared_ptr<LocalCustomerRepository>& local);
    /// Reads the customers on a worker, then watches them here.
    static QCoro::Task<> watchOnceRead(QPointer<CustomerManageScreen> screen,
                                       std::shared_ptr<LocalCustomerRepository> local);

    ProviderContainer& _container;
    std::function<void()> _back;
    CustomerManageListModel* _model;
    QListView* _list;
    QLabel* _empty;
    QString _emptyText;
    bool _loading = false;
    QWidget* _add;
    ManageListFilter* _filter;
    std::shared_ptr<CustomerRepository> _repository;
    /// The active customers as last read, with their keys.
    CustomerSearchIndex _shown;
    Subscription _watch;
};

}  // namespace vyk
