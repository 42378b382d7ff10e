/*
 * Keeps what the popup's user has typed and picked, and turns it into a result only when submit()
 * accepts it. The guests stay as text while they are edited, so the field may be empty for a
 * moment; guestCount() reads the number when a step or a check needs it. The starting time, the
 * picker's bounds and the checks against the past all read now(), so one injected clock governs
 * them together. A refused submit leaves its reason in `_error`, which the next key, accepted step
 * or change of tab clears.
 */
#include "application/restaurant/new_ticket_state.h"

#include "l10n/app_localizations.h"

namespace vyk {

namespace {

QString newTicketGuestsText() {
    return pickText("Số khách phải từ 1 trở lên.", "The number of guests must be at least 1.",
                    "Le nombre de convives doit être d’au moins 1.");
}

}  // namespace

// A request with a booking time opens as a booking, one without opens as seating now. A guest
// number below 1 starts as "1", so an untouched field passes the guest check.
NewTicketState::NewTicketState(NewTicketRequest request, std::function<DateTime()> clock)
    : _clock(std::move(clock)),
      _edit(request.edit),
      _booking(request.bookedAt.has_value()),
      _tableName(request.tableName),
      _customer(request.customer),
      _guests(request.guests < 1 ? QStringLiteral("1") : QString::number(request.guests)) {
    // Without a booking time the start is one hour from now (3,600,000,000 microseconds). The hour
    // is added before date and time are split, so at 23:30 the day moves on as well and the popup
    // offers 00:30 tomorrow.
    const QDateTime at = request.bookedAt ? request.bookedAt->toLocal().toQDateTime()
                                          : now().toLocal().addMicroseconds(3'600'000'000LL).toQDateTime();
    _date = at.date();
    // Seconds are dropped, as in setTime(), so the kept time is the one timeText() shows.
    _time = QTime(at.time().hour(), at.time().minute());
}

void NewTicketState::setBooking(bool booking) {
    // An edited ticket keeps the kind its request gave it; the error line then stays as well.
    if (_edit) return;
    _booking = booking;
    _error.clear();
}

// A missing category becomes an empty string. The default flag must be false here, because
// submit() refuses a booking for the default customer.
void NewTicketState::setNewCustomer(const Customer& customer) {
    _customer = PickedCustomer{.customerId = customer.customerId,
                               .customerCategoryId = customer.customerCategoryId.value_or(QString()),
                               .customerName = customer.customerName,
                               .customerCode = customer.customerCode,
                               .customerPhone = customer.customerPhone,
                               .customerAddress = std::nullopt,
                               .isDefault = false};
}

std::int64_t NewTicketState::guestCount() const {
    bool ok = false;
    const qlonglong value = _guests.toLongLong(&ok);
    return ok ? value : 0;
}

// In 2025 the bounds are 1 January 2024 and 1 January 2027. The picker therefore offers past days
// too; it is submit() that turns them down for a booking.
QDate NewTicketState::firstDate() const {
    return QDate(now().toLocal().toQDateTime().date().year() - 1, 1, 1);
}

QDate NewTicketState::lastDate() const {
    return QDate(now().toLocal().toQDateTime().date().year() + 2, 1, 1);
}

// Falls back to the current time when the picked date and time give no local time.
DateTime NewTicketState::bookedAt() const {
    return DateTime::local(_date.year(), _date.month(), _date.day(), _time.hour(), _time.minute())
        .value_or(now());
}

void NewTicketState::key(const QString& key) {
    _error.clear();
    if (key == QLatin1String("<")) {
        // Taking the last digit away leaves an empty text, which guestCount() reads as 0; a
        // further "<" changes nothing.
        _guests.chop(1);
    } else if (key == QLatin1String("000")) {
        _guests = _guests == QLatin1String("0") ? key : _guests + key;
    } else if (key.size() == 1 && key.at(0).isDigit()) {
        // A lone "0" is replaced, not extended: "0" then "4" gives "4", while "1" then "4" gives
        // "14".
        _guests = _guests == QLatin1String("0") ? key : _guests + key;
    }
}

void NewTicketState::bump(int step) {
    const std::int64_t next = guestCount() + step;
    // A step below 0 is ignored whole: the text and the error line stay as they were. From an
    // empty text, +1 gives "1".
    if (next < 0) return;
    _guests = QString::number(next);
    _error.clear();
}

// The checks stop at the first one that fails, so the error line names one problem at a time.
std::optional<NewTicketResult> NewTicketState::submit() {
    const std::int64_t guests = guestCount();
    // Seating now needs only a guest; the default customer is accepted, and the date and time are
    // neither checked nor passed on.
    if (!_booking) {
        if (guests < 1) {
            _error = newTicketGuestsText();
            return std::nullopt;
        }
        return NewTicketResult{.customer = _customer, .numOfGuest = guests, .bookedAt = std::nullopt};
    }
    // The day is checked before the time so that a past day gets its own message. At 14:00, a
    // booking for 13:00 today passes here and is refused by the time check further down.
    const QDate today = now().toLocal().toQDateTime().date();
    if (_date < today) {
        _error = pickText("Ngày đặt bàn không được trước hôm nay.", "The reservation day cannot be before today.",
                          "Le jour de réservation ne peut être avant aujourd'hui.");
        return std::nullopt;
    }
    if (_customer.isDefault || _customer.customerId.isEmpty()) {
        _error = pickText("Khách mặc định không đặt bàn được — chọn khách hàng cụ thể.",
                          "The default customer cannot book a table — pick a specific customer.",
                          "Le client par défaut ne peut pas réserver — choisissez un client précis.");
        return std::nullopt;
    }
    if (guests <= 0) {
        _error = newTicketGuestsText();
        return std::nullopt;
    }
    const DateTime at = bookedAt();
    if (at < now()) {
        _error = pickText("Giờ đặt bàn không được ở quá khứ.", "The booking time cannot be in the past.",
                          "L’heure de réservation ne peut pas être dans le passé.");
        return std::nullopt;
    }
    return NewTicketResult{.customer = _customer, .numOfGuest = guests, .bookedAt = at};
}

QString NewTicketState::title() const {
    return pickText("Thông tin bàn", "Table information", "Informations sur la table");
}

QString NewTicketState::arrangeTab() {
    return pickText("Xếp bàn", "Arrange table", "Arranger les tables");
}

QString NewTicketState::bookTab() {
    return pickText("Đặt bàn", "Book table", "Réserver une table");
}

QString NewTicketState::saveLabel() const {
    if (_edit) return pickText("Lưu", "Save", "Sauvegarder");
    return _booking ? bookTab() : arrangeTab();
}

// A name of spaces alone counts as missing, but a real name is shown as it is stored, untrimmed.
QString NewTicketState::customerText() const {
    const QString name = _customer.customerName.value_or(QString());
    return name.trimmed().isEmpty() ? pickText("Khách lẻ", "Walk-in customer", "Client de passage") : name;
}

QString NewTicketState::dateText() const {
    return _date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString NewTicketState::timeText() const {
    return _time.toString(QStringLiteral("HH:mm"));
}

}  // namespace vyk
