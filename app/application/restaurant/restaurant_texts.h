#pragma once

#include <QString>

namespace vyk::restaurant_texts {

// The restaurant state's messages in the current language.
QString paidElsewhere();
QString reloadedLatest();
QString otherTableChanged(const QString& table);
/// Dishes added to a table not shown whose save was refused: another
/// terminal changed, joined or paid its order meanwhile.
QString editsNotSavedOn(const QString& table);
QString paymentUnanswered();
/// A bank transfer received for an order joined into another table meanwhile.
QString transferKeptJoined(const QString& amount, const QString& table);
/// A bank transfer received for an order joined into another table that
/// keeps a transfer of its own already.
QString transferNotKeptJoined(const QString& amount, const QString& table);
/// A bank transfer received for an order that no table holds any more.
QString transferForGoneOrder(const QString& amount);
/// A payment that counted a transfer kept for the table, and the change it
/// leaves to hand back.
QString paidWithTransfer(const QString& paid, const QString& transfer);
QString paidWithTransferAndChange(const QString& paid, const QString& transfer, const QString& change);
/// A join refused because both tables keep a transfer received.
QString joinKeepsTwoTransfers(const QString& table);
QString lanUnreachable(const QString& host);
QString notSavedYet();
/// A payment whose invoice could not be stored; the table keeps its order.
QString paymentNotSaved(const QString& error);
/// A serving terminal of an earlier version lacks the write asked for.
QString servingTerminalOutdated();
/// A move, join or split that failed other than by a conflict.
QString tablesNotChanged(const QString& error);
QString orderNotCancelledTitle();
QString orderNotCancelled(const QString& code, const QString& reason);
QString settingsNotLoaded();
QString nothingToSend();
QString ticketSent();
QString sentTickets(int n);
QString couldNotSend(const QString& failures);
QString sentWithErrors(int n, const QString& failures);
QString notAssigned(int n);
QString heldForDisabled(int n);
QString notAuthorized();
QString walkInLoan(const QString& amount);
QString paid(const QString& amount);
QString paidShare(const QString& amount);
QString nothingOrdered();
QString cancelTitle();
QString no();
QString cancelOrder();
/// The store did not remove the order being cancelled.
QString cancelNotStored(const QString& reason);
QString voidNeedsManager();
QString pickItemsToSplit();
QString split();
QString pickItemsToMove();
QString splitMove();
QString noSuitableTable();
QString changeToTable();
QString change();
QString movedTo(const QString& table);
QString tableTaken(const QString& table);
QString whichTableToJoin();
QString join();
QString noOrderToJoin(const QString& table);
QString joined(const QString& table);
QString splitToTable();
QString splitTo(const QString& table);

}  // namespace vyk::restaurant_texts
