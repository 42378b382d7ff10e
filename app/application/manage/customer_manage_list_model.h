#pragma once

#include <vector>

#include <QAbstractListModel>

#include <optional>

#include "domain/catalog/customer.h"
#include "domain/search/customer_search.h"

namespace vyk {

template <typename Model>
struct ManageRowSignals;

/// The customer list's rows (active customers). A new list is laid over the
/// shown one by id.
class CustomerManageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, IdRole, ImageRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    /// Without the base class's checks through virtual calls: a list view
    /// asks for every row's index when it lays out a whole store.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setCustomers(std::vector<Customer> customers);
    /// Shows the customers of `index` at `positions`, without copying them
    /// (a filter over every customer); setCustomers leaves this view.
    void setFiltered(CustomerSearchIndex index, std::vector<std::size_t> positions);
    /// Shows every customer of `index`, without copying them. Over a whole
    /// index shown before, entries the two share keep their rows: one
    /// customer written is one row changed, moved, added or removed.
    void setAll(CustomerSearchIndex index);
    const Customer& customer(int row) const {
        const auto at = static_cast<std::size_t>(row);
        if (_index) return _index->customer(_positions ? _positions->at(at) : at);
        return _customers.at(at);
    }
    int resets() const { return _resets; }

    /// The code and the phone shown for a customer, joined by " · ".
    static QString subtitleOf(const Customer& customer);

private:
    template <typename Model>
    friend struct ManageRowSignals;

    void showIndex(CustomerSearchIndex index, std::optional<std::vector<std::size_t>> positions);

    std::vector<Customer> _customers;
    /// Rows over an index: its customers at _positions, or all of them.
    std::optional<CustomerSearchIndex> _index;
    std::optional<std::vector<std::size_t>> _positions;
    int _indexRows = 0;
    int _resets = 0;
};

}  // namespace vyk
