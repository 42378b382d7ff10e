/*
 * Declares the message functions that the booking and arranging states call for refusals, failures
 * and confirmations, each returning a finished string.
 */
#pragma once

#include <QString>

namespace vyk::booking_text {

// The booking and arranging dialogs' texts in the current language.
QString bookTable();
QString saving();
QString noCustomerSelected();
QString noCustomerForBooking();
QString guestsAtLeastOne();
QString timeInPast();
QString couldNotSave(const QString& error);
// Three of the parameters are plain strings, so swapped arguments still compile; when is expected
// already formatted.
QString tableBooked(const QString& code, const QString& customer, qint64 guests, const QString& when);
QString walkInCustomer();
QString notAllowedToBook();
QString notAllowedToAddCustomer();

QString arrangeTable();
QString noneWaiting();
QString couldNotRead(const QString& error);
QString chooseToArrange();
QString chooseToCancel();
QString noFreeTable();
QString noFreeTableInArea();
QString arranged(const QString& label, const QString& table);
QString cancelBookingTitle();
// An empty customer is allowed and leaves the name out of the question.
QString cancelQuestion(const QString& label, const QString& customer);
QString cancelled(const QString& label);
QString couldNotArrange(const QString& error);
QString couldNotCancel(const QString& error);

}  // namespace vyk::booking_text
