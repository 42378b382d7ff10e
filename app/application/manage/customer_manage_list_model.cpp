/*
 * Presents customers as a flat list from one of two sources: an owned vector, or a search index
 * with optional positions that filter it. setCustomers() fills the vector, while setFiltered() and
 * setAll() switch to the index. Where it can, the model reports a change as single-row signals and
 * not as a reset; resets are counted in _resets. rowCount() and customer() pick the active source,
 * and data() reads through them.
 */
#include "application/manage/customer_manage_list_model.h"

#include "application/manage/manage_list_patch.h"
#include "domain/search/customer_search.h"

namespace vyk {

namespace {

// Compares the id and the values a row is drawn from; a change to the note or address, for
// example, does not make a row differ.
bool sameCustomerManageRow(const Customer& a, const Customer& b) {
    return a.customerId == b.customerId && a.customerName == b.customerName && a.customerCode == b.customerCode &&
           a.customerPhone == b.customerPhone && a.landline == b.landline && a.imageData == b.imageData;
}

}  // namespace

QString CustomerManageListModel::subtitleOf(const Customer& customer) {
    // Only non-empty parts are joined, so a customer without a code shows the phone alone, with no
    // stray separator.
    QStringList parts;
    const QString code = customer.customerCode.value_or(QString());
    if (!code.isEmpty()) parts << code;
    if (const std::optional<QString> phone = customerDisplayPhone(customer); phone && !phone->isEmpty()) parts << *phone;
    return parts.join(QStringLiteral(" · "));
}

int CustomerManageListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The count is kept apart from _index because setAll() installs the new index before the row
    // signals are sent.
    return _index ? _indexRows : static_cast<int>(_customers.size());
}

QModelIndex CustomerManageListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount()) return {};
    return createIndex(row, column);
}

void CustomerManageListModel::showIndex(CustomerSearchIndex index, std::optional<std::vector<std::size_t>> positions) {
    beginResetModel();
    _customers.clear();
    // Both sizes must be read before the moves below empty the parameters.
    _indexRows = static_cast<int>(positions ? positions->size() : index.size());
    _index = std::move(index);
    _positions = std::move(positions);
    endResetModel();
    ++_resets;
}

void CustomerManageListModel::setFiltered(CustomerSearchIndex index, std::vector<std::size_t> positions) {
    showIndex(std::move(index), std::move(positions));
}

void CustomerManageListModel::setAll(CustomerSearchIndex index) {
    // Rows can be compared only when a whole index is already shown; a filter or an owned list is
    // replaced with a reset.
    if (!_index || _positions) {
        showIndex(std::move(index), std::nullopt);
        return;
    }
    // The entries both indexes share are the same objects: the written
    // customers lie between the longest shared head and tail.
    const CustomerSearchIndex& old = *_index;
    const std::size_t oldSize = old.size();
    const std::size_t newSize = index.size();
    const std::size_t head = old.sameRun(index, 0, 0, std::min(oldSize, newSize));
    // The tail may use only what the head left over. Otherwise the two runs could overlap and the
    // unsigned subtractions below would wrap around. Going from 5 rows to 6 with the first 2
    // shared, the tail is at most 3, which leaves middles of 0 and 1.
    const std::size_t tail = old.sameRun(index, oldSize, newSize, std::min(oldSize, newSize) - head, /*backward=*/true);
    const std::size_t oldMiddle = oldSize - head - tail;
    const std::size_t newMiddle = newSize - head - tail;
    // One customer written: the middle is that row alone, or that row and
    // the shared rows it moved past.
    std::optional<std::size_t> from;
    std::optional<std::size_t> to;
    bool one = true;
    if (oldMiddle == 1 && newMiddle == 1) {
        from = to = head;
    } else if (oldMiddle == 0 && newMiddle == 1) {
        to = head;
    } else if (oldMiddle == 1 && newMiddle == 0) {
        from = head;
    } else if (oldMiddle == newMiddle && oldMiddle > 1) {
        // With head 4, a middle going from A B C to B C A is a move down, from 4 to 6; going to C
        // A B is a move up, from 6 to 4. Two swapped rows fit both readings and count as down.
        const std::size_t last = head + oldMiddle - 1;
        // The first row of the middle went to its end, or the last to its start.
        const bool down = old.sameRun(index, head + 1, head, oldMiddle - 1) == oldMiddle - 1;
        const bool up = !down && old.sameRun(index, head, head + 1, oldMiddle - 1) == oldMiddle - 1;
        if (down) {
            from = head;
            to = last;
        } else if (up) {
            from = last;
            to = head;
        } else {
            one = false;
        }
    } else {
        // Two empty middles mean nothing changed, so neither position is set. Any other shape,
        // such as 3 rows becoming 1, ends in a reset.
        one = oldMiddle == 0 && newMiddle == 0;
    }
    if (!one) {
        showIndex(std::move(index), std::nullopt);
        return;
    }
    // Installed before the signals, so a view that asks for data while handling them reads the new
    // customers. The reference old must not be used for comparison after this.
    _index = std::move(index);
    ManageRowSignals<CustomerManageListModel> notify{*this};
    moveManageRow(notify, from, to, _indexRows);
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
    // Index rows are not patched against a plain list, so leaving the index view is a full reset.
    if (_index) {
        beginResetModel();
        _index.reset();
        _positions.reset();
        _indexRows = 0;
        _customers = std::move(customers);
        endResetModel();
        ++_resets;
        return;
    }
    ManageRowSignals<CustomerManageListModel> notify{*this};
    if (patchManageRows(
            _customers, std::move(customers), [](const Customer& c) { return c.customerId; }, sameCustomerManageRow,
            notify))
        ++_resets;
}

}  // namespace vyk
