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
    QVariant data(const QModelIndex& index, int role) const override;

    void setCustomers(std::vector<Customer> customers);
    /// Shows the customers of `index` at `positions`, without copying them
    /// (a filter over every customer); setCustomers leaves this view.
    void setFiltered(CustomerSearchIndex index, std::vector<std::size_t> positions);
    const Customer& customer(int row) const {
        if (_filterIndex) return _filterIndex->customer(_positions.at(static_cast<std::size_t>(row)));
        return _customers.at(static_cast<std::size_t>(row));
    }

    /// The code and the phone shown for a customer, joined by " · ".
    static QString subtitleOf(const Customer& customer);

private:
    template <typename Model>
    friend struct ManageRowSignals;

    std::vector<Customer> _customers;
    std::optional<CustomerSearchIndex> _filterIndex;
    std::vector<std::size_t> _positions;
};

}  // namespace vyk
