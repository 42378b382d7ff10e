/*
 * Lists customers either flat or by group, keeping the index and group names apart from the rows
 * shown. setInputs() prepares the first two and leaves the rows alone; show() then fills the rows
 * from them, so it has to follow every change of the lists. One integer per row tells customers
 * from folders, and the accessors and data() decode it.
 */
#include "application/sale/quick/quick_customer_model.h"

#include <algorithm>
#include <set>

#include "l10n/app_localizations.h"

namespace vyk {

QuickCustomerModel::QuickCustomerModel(QObject* parent) : QAbstractListModel(parent) {}

QString QuickCustomerModel::groupOf(const Customer& customer, const QHash<QString, QString>& categoryNames) {
    // A name of blanks only counts as none and falls through to the category.
    const QString own = customer.customerCategoryName.value_or(QString()).trimmed();
    if (!own.isEmpty()) return own;
    const QString named = categoryNames.value(customer.customerCategoryId.value_or(QString()));
    if (!named.isEmpty()) return named;
    return appL10n().pick(QStringLiteral("Nhóm khách lẻ"), QStringLiteral("Walk-in group"),
                          QStringLiteral("Groupe client de passage"));
}

void QuickCustomerModel::setInputs(const std::vector<Customer>* customers,
                                   const std::vector<CustomerCategory>* categories) {
    // Lists are compared by address, so one edited in place under the same address counts as
    // unchanged.
    if (customers == _customers && categories == _categories) return;
    // New categories alone keep the index and redo only the group names.
    if (customers != _customers) _index = customers ? CustomerSearchIndex(*customers) : CustomerSearchIndex();
    _customers = customers;
    _categories = categories;
    QHash<QString, QString> names;
    if (categories)
        for (const CustomerCategory& category : *categories) names.insert(category.categoryId, category.categoryName);
    _groups.clear();
    _groups.reserve(_index.size());
    // Entry p is the group of customer p in the index; show() and data() rely on this shared
    // numbering.
    for (std::size_t i = 0; i < _index.size(); ++i) _groups.push_back(groupOf(_index.customer(i), names));
}

void QuickCustomerModel::show(bool grid, const QString& searchKey, const std::optional<QString>& group) {
    beginResetModel();
    _rows.clear();
    _folders.clear();
    // A search in the grid lists its matches flat and ignores the open group.
    if (!grid || !searchKey.isEmpty()) {
        const std::vector<std::size_t> positions = _index.matching(CustomerSearchQuery(searchKey));
        _rows.assign(positions.begin(), positions.end());
    } else if (!group) {
        // The set sorts the names and drops repeats: customers in B, A, B give the folders A and
        // B.
        const std::set<QString> names(_groups.begin(), _groups.end());
        _folders.assign(names.begin(), names.end());
        _rows.reserve(_folders.size());
        // Folders become -1, -2, -3 and so on; starting at -1 leaves 0 free for the first
        // customer.
        for (std::size_t n = 0; n < _folders.size(); ++n) _rows.push_back(-1 - static_cast<int>(n));
    } else {
        for (std::size_t p = 0; p < _groups.size(); ++p)
            if (_groups[p] == *group) _rows.push_back(static_cast<int>(p));
    }
    endResetModel();
}

bool QuickCustomerModel::isFolder(int row) const {
    return row >= 0 && row < static_cast<int>(_rows.size()) && _rows[static_cast<std::size_t>(row)] < 0;
}

const Customer* QuickCustomerModel::customer(int row) const {
    if (row < 0 || row >= static_cast<int>(_rows.size())) return nullptr;
    const int position = _rows[static_cast<std::size_t>(row)];
    return position < 0 ? nullptr : &_index.customer(static_cast<std::size_t>(position));
}

QString QuickCustomerModel::groupName(int row) const {
    if (row < 0 || row >= static_cast<int>(_rows.size())) return {};
    const int position = _rows[static_cast<std::size_t>(row)];
    // Undoes the coding from show(): -3 gives -1 - (-3) = 2, the third folder.
    return position < 0 ? _folders[static_cast<std::size_t>(-1 - position)] : _groups[static_cast<std::size_t>(position)];
}

int QuickCustomerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant QuickCustomerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(_rows.size())) return {};
    const int position = _rows[static_cast<std::size_t>(index.row())];
    if (position < 0) {
        // A folder answers both roles with its name; roles that need a customer get an empty
        // value.
        if (role == Qt::DisplayRole || role == GroupRole) return groupName(index.row());
        if (role == FolderRole) return true;
        if (role == PositionRole) return -1;
        return {};
    }
    const Customer& c = _index.customer(static_cast<std::size_t>(position));
    switch (role) {
        case Qt::DisplayRole: return c.customerName;
        case PhoneRole: return customerDisplayPhone(c).value_or(QString());
        case GroupRole: return _groups[static_cast<std::size_t>(position)];
        case AddressRole: return c.address.value_or(QString());
        case FolderRole: return false;
        case PositionRole: return position;
        default: return {};
    }
}

}  // namespace vyk
