/*
 * Holds the input of one table booking and saves it through the injected services. The setters
 * keep date and time valid and to the minute, and book() checks the form, builds the document,
 * waits for its code and then queues it. That wait is the one point where the form can be
 * destroyed in the middle of the work, so what is needed afterwards lives in locals of the
 * coroutine. The saving flag bars a second run meanwhile, and the outcome is left in the error or
 * success text.
 */
#include "application/booking/book_table_state.h"

#include <QPointer>

#include "application/booking/booking_texts.h"
#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {

namespace {
QString bookingWhenText(const DateTime& when) {
    return when.toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}
}  // namespace

BookTableState::BookTableState(Services services, QObject* parent) : QObject(parent), _services(std::move(services)) {
    const QDateTime now = _services.clock().toQDateTime();
    _date = now.date();
    _time = QTime(now.time().hour(), now.time().minute());
}

void BookTableState::setDate(QDate date) {
    if (!date.isValid()) return;
    _date = date;
    emit changed();
}

void BookTableState::setTime(QTime time) {
    if (!time.isValid()) return;
    _time = QTime(time.hour(), time.minute());
    emit changed();
}

// Falls back to the current time when the chosen day and time give no valid local time.
DateTime BookTableState::bookedAt() const {
    return DateTime::local(_date.year(), _date.month(), _date.day(), _time.hour(), _time.minute())
        .value_or(_services.clock());
}

void BookTableState::setCustomer(PickedCustomer customer) {
    _customer = std::move(customer);
    emit changed();
}

QString BookTableState::customerLabel() const {
    return _customer ? _customer->customerName.value_or(QString()) : QString();
}

void BookTableState::setGuestsText(QString text) {
    _guestsText = std::move(text);
    emit changed();
}

// Spaces around the number are accepted: " 12 " gives 12, while "2a" and an empty field give 0,
// which book() refuses.
qint64 BookTableState::guests() const {
    bool ok = false;
    const qint64 value = _guestsText.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// From an empty field a step of +1 or -1 gives 1; from 999 a step of +1 stays at 999.
void BookTableState::bumpGuests(int step) {
    setGuestsText(QString::number(std::clamp<qint64>(guests() + step, 1, 999)));
}

QCoro::Task<bool> BookTableState::book() {
    if (_saving) co_return false;
    QString refusal;
    // The checks run in this order and the first that fails is the one shown, so a missing
    // customer hides a wrong guest count.
    if (!_customer) refusal = booking_text::noCustomerForBooking();
    else if (guests() < 1) refusal = booking_text::guestsAtLeastOne();
    else if (bookedAt() < _services.clock()) refusal = booking_text::timeInPast();
    if (!refusal.isEmpty()) {
        _error = refusal;
        emit changed();
        co_return false;
    }
    // Set before the first suspension, so a second call during the wait returns at the top.
    _saving = true;
    _error.clear();
    emit changed();
    // Becomes null when the form is destroyed, which tells the code after the wait whether members
    // may still be used.
    QPointer<BookTableState> self(this);
    std::optional<QString> failure;
    SaleDocument booking;
    // Held here: the booking is queued even if the form closes while its code is given.
    const auto enqueue = _services.enqueue;
    try {
        booking = _services.newBooking();
        booking.customerId = _customer->customerId;
        booking.customerCategoryId = _customer->customerCategoryId;
        booking.customerName = _customer->customerName;
        booking.customerCode = _customer->customerCode;
        booking.customerPhone = _customer->customerPhone;
        booking.checkinDate = bookedAt();
        booking.numOfGuest = guests();
        booking.dispStatus = QStringLiteral("1");
        booking.updDttm = _services.clock();
        // The code has to be there before queuing, so that the stored and the queued document
        // carry it. The service works on a reference to booking, which stays alive in the
        // coroutine during the wait.
        co_await _services.assignCode(booking);
        enqueue(booking);
    } catch (const std::exception& error) {
        log::error(log::tag::sale, QStringLiteral("table booking save failed"), describeError(error));
        failure = QString::fromUtf8(error.what());
    }
    // From here on members are used again, so this test must come first. The result is false for a
    // closed form even if the booking was queued.
    if (!self) co_return false;
    _saving = false;
    if (failure) {
        _error = booking_text::couldNotSave(*failure);
        emit changed();
        co_return false;
    }
    const QString name = booking.customerName.value_or(QString());
    _success = booking_text::tableBooked(booking.code.value_or(QString()),
                                         name.isEmpty() ? booking_text::walkInCustomer() : name, guests(),
                                         bookingWhenText(bookedAt()));
    emit changed();
    co_return true;
}

}  // namespace vyk
