#pragma once

#include <QString>

#include "domain/date_time.h"

namespace vyk {

/// The counter lock's user texts in the current language.
namespace counter_text {

QString openCounter();
QString switchPerson();
QString switchPersonButton();
QString setNewPin();
QString enterPrompt();
QString offlineBanner();
QString orderKept();
QString itemsSeparator();
QString atCounter();
QString clear();
QString forgotPin();
QString passwordLogin();
/// The lock text: the five-minute form, or the lock's end (HH:mm) when it
/// ends more than six minutes after `now` (locks grow and the server may set
/// a longer one).
QString pinLocked(const DateTime& lockedUntil, const DateTime& now);
QString counterPinWrong(int remaining);
QString cardUnassigned();
QString counterRejected(const QString& code);
QString pinUnavailable();
QString entriesDiffer();
QString newPinNeedsNetwork();
QString offlineNoData();
QString managerNotified();
QString notifyFailed();
QString counterWelcome(const QString& name);
QString counterSwitched(const QString& name);
QString chooseYourName();
QString cancel();
QString notifyManager();
QString tempPinPrompt();
QString confirmPinPrompt();
QString sellerOnInvoice();

}  // namespace counter_text

}  // namespace vyk
