#pragma once

#include <QString>

namespace vyk::restaurant_edit_texts {

// The messages of the order edits in the current language.
QString removeMealsDenied();
QString notEnoughStock(const QString& productName, const QString& balance);
QString pickTableBeforeOrdering();
QString pickTableBeforeCustomer();
QString notAuthorizedToAddCustomer();
QString notLinkedToTable();
QString tableNotFound(const QString& name);
QString invoiceOpened(const QString& code);
/// The question before a looked-up document replaces the quick sale's cart.
QString replaceCartQuestion(const QString& code);
/// Asked before a return without an invoice replaces the quick sale's cart.
QString returnReplacesCartQuestion();
QString keepCart();
QString replaceCart();

}  // namespace vyk::restaurant_edit_texts
