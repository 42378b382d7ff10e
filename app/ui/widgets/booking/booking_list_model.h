#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "domain/sale/sale_document.h"

namespace vyk {

/// The waiting bookings as rows of the arranging table: position, code,
/// customer, guests, phone, booked time and the day of the last change.
class BookingListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /// The columns' fixed widths, in logical pixels.
    static const std::vector<int>& columnWidths();

    using QAbstractTableModel::QAbstractTableModel;
    void setBookings(std::vector<SaleDocument> bookings);
    const SaleDocument* bookingAt(int row) const;
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<SaleDocument> _bookings;
};

}  // namespace vyk
