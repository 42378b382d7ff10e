/*
 * Feeds bookings to a table view as a flat, read-only list with one row for each booking.
 * setBookings swaps the whole list; bookingAt and rowOf translate between rows and bookings, so a
 * dialog can keep its selection by id across a reload. The column numbers in columnWidths, data
 * and headerData have to agree.
 */
#include "ui/widgets/booking/booking_list_model.h"

#include "l10n/app_localizations.h"

namespace vyk {

// The length of this list is also the column count, so a new column needs a width here and a case
// in both switches.
const std::vector<int>& BookingListModel::columnWidths() {
    static const std::vector<int> widths{40, 150, 170, 70, 100, 150, 100};
    return widths;
}

// The reset tells the views to drop their indexes and selection. Pointers obtained from bookingAt
// are invalid after it.
void BookingListModel::setBookings(std::vector<SaleDocument> bookings) {
    beginResetModel();
    _bookings = std::move(bookings);
    endResetModel();
}

// Returns null for a row outside the list, including the -1 of an invalid index. The pointer is
// valid until the next setBookings.
const SaleDocument* BookingListModel::bookingAt(int row) const {
    return row >= 0 && row < int(_bookings.size()) ? &_bookings[std::size_t(row)] : nullptr;
}

int BookingListModel::rowOf(const QString& id) const {
    for (std::size_t i = 0; i < _bookings.size(); ++i) {
        if (_bookings[i].id == id) return int(i);
    }
    return -1;
}

int BookingListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : int(_bookings.size());
}

int BookingListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columnWidths().size());
}

QVariant BookingListModel::data(const QModelIndex& index, int role) const {
    const SaleDocument* booking = bookingAt(index.row());
    if (!booking) return {};
    if (role == Qt::TextAlignmentRole && (index.column() == 0 || index.column() == 3))
        return QVariant(int(Qt::AlignCenter));
    // The tooltip repeats the cell's text, which helps where a narrow column cuts it off.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        // Numbered by position from 1, so the numbers start afresh with each list.
        case 0: return index.row() + 1;
        case 1: return booking->code.value_or(QString());
        case 2: return booking->customerName.value_or(QString());
        case 3: return QString::number(booking->numOfGuest);
        case 4: return booking->customerPhone.value_or(QString());
        case 5:
            // Converted to local time before formatting; without a date the cell stays empty.
            return booking->checkinDate
                       ? booking->checkinDate->toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                       : QString();
        case 6:
            return booking->updDttm ? booking->updDttm->toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                                    : QString();
        default: return {};
    }
}

QVariant BookingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0: return QStringLiteral("STT");
        case 1: return QStringLiteral("Order number");
        case 2: return QStringLiteral("Customer");
        case 3: return QStringLiteral("Num. guest");
        case 4: return QStringLiteral("Phone");
        case 5: return QStringLiteral("Reserve for date");
        case 6: return pickText(QStringLiteral("Ngày"), QStringLiteral("Date"), QStringLiteral("Date"));
        default: return {};
    }
}

}  // namespace vyk
