#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <functional>
#include <optional>

#include "application/restaurant/restaurant_host.h"
#include "domain/catalog/customer.h"
#include "domain/date_time.h"

namespace vyk {

/// The new ticket popup without its widgets: seating now or booking for a
/// date and time, the customer, the number of guests as typed, the red error
/// line and the checks of a submit. The clock is injected.
class NewTicketState {
public:
    NewTicketState(NewTicketRequest request, std::function<DateTime()> clock);

    bool booking() const { return _booking; }
    bool edit() const { return _edit; }
    /// "Arrange table" (false) or "Book table" (true); no tabs when editing.
    void setBooking(bool booking);
    const PickedCustomer& customer() const { return _customer; }
    void setCustomer(const PickedCustomer& customer) { _customer = customer; }
    /// A customer just created: no address, never the walk-in one.
    void setNewCustomer(const Customer& customer);
    const QString& tableName() const { return _tableName; }
    const QString& guests() const { return _guests; }
    /// The typed number; 0 when it does not read as one.
    std::int64_t guestCount() const;
    QDate date() const { return _date; }
    QTime time() const { return _time; }
    void setDate(QDate date) { _date = date; }
    void setTime(QTime time) { _time = QTime(time.hour(), time.minute()); }
    /// The date picker's bounds: 1 January of last year to 1 January of the year after next.
    QDate firstDate() const;
    QDate lastDate() const;
    DateTime bookedAt() const;
    const QString& error() const { return _error; }

    /// A key of the number pad or the keyboard: "<" (back), "000" or a digit.
    void key(const QString& key);
    /// The steppers: ±1 from the typed number, never below 0.
    void bump(int step);
    /// The result, or none with the error line set.
    std::optional<NewTicketResult> submit();

    // Texts in the current language.
    QString title() const;  ///< "Table information" when editing
    static QString arrangeTab();
    static QString bookTab();
    QString saveLabel() const;
    QString customerText() const;
    QString dateText() const;  ///< 05/03/2025
    QString timeText() const;  ///< 09:05

private:
    DateTime now() const { return _clock ? _clock() : DateTime::now(); }

    std::function<DateTime()> _clock;
    bool _edit = false;
    bool _booking = false;
    QString _tableName;
    PickedCustomer _customer;
    QString _guests;
    QDate _date;
    QTime _time;
    QString _error;
};

}  // namespace vyk
