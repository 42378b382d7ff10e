#include "application/manage/customer_manage_list_model.h"

#include "application/manage/manage_list_patch.h"
#include "domain/search/customer_search.h"

namespace vyk {

namespace {

bool sameCustomerManageRow(const Customer& a, const Customer& b) {
    return a.customerId == b.customerId && a.customerName == b.customerName && a.customerCode == b.customerCode &&
           a.customerPhone == b.customerPhone && a.landline == b.landline && a.imageData == b.imageData;
}

}  // namespace

QString CustomerManageListModel::subtitleOf(const Customer& customer) {
    QStringList parts;
    const QString code = customer.customerCode.value_or(QString());
    if (!code.isEmpty()) parts << code;
    if (const std::optional<QString> phone = customerDisplayPhone(customer); phone && !phone->isEmpty()) parts << *phone;
    return parts.join(QStringLiteral(" · "));
}

int CustomerManageListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(_filterIndex ? _positions.size() : _customers.size());
}

void CustomerManageListModel::setFiltered(CustomerSearchIndex index, std::vector<std::size_t> positions) {
    beginResetModel();
    _filterIndex = std::move(index);
    _positions = std::move(positions);
    endResetModel();
}

QVariant CustomerManageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Customer& c = customer(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return c.customerName;
    case SubtitleRole: return subtitleOf(c);
    case IdRole: return c.customerId;
    case ImageRole: return c.imageData ? QVariant(*c.imageData) : QVariant();
    default: return {};
    }
}

void CustomerManageListModel::setCustomers(std::vector<Customer> customers) {
    if (_filterIndex) {
        beginResetModel();
        _filterIndex.reset();
        _positions.clear();
        _customers = std::move(customers);
        endResetModel();
        return;
    }
    ManageRowSignals<CustomerManageListModel> notify{*this};
    patchManageRows(
        _customers, std::move(customers), [](const Customer& c) { return c.customerId; }, sameCustomerManageRow, notify);
}

}  // namespace vyk
