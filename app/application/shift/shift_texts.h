#pragma once

#include <QString>

namespace vyk {

/// The user texts of the shift screens and dialogs, in the current language.
struct ShiftTexts {
    // Start-shift screen.
    static QString store();
    static QString logOut();
    static QString beginTitle();
    static QString beginExplanation();
    static QString employee();
    static QString dateAndTime();
    static QString openingAmountLabel();
    static QString begin();
    static QString readFailed();
    static QString openFailed();
    /// What the cashier reads when a shift could not be opened: the database's
    /// own text goes to the log only.
    static QString openFailedPlain();

    // Guard prompt and open dialog.
    static QString noSessionTitle();
    static QString noSessionBody();
    static QString close();
    static QString openSession();
    static QString openDialogTitle();
    static QString openDialogField();
    static QString cancel();
    static QString invalidNumberOpen();
    static QString sessionOpened();
    static QString permissionDenied();

    // Close dialog.
    static QString notStarted();
    static QString information();
    static QString endTitle();
    static QString rowEmployee();
    static QString rowStart();
    static QString rowEnd();
    static QString headSummary();
    static QString rowInitialTakeover();
    static QString rowSaleAmount();
    static QString rowPosBalance();
    static QString rowHandover();
    static QString rowDifference();
    static QString headDetails();
    static QString rowCash();
    static QString rowBank();
    static QString rowDiscount();
    static QString rowPrepaid();
    static QString rowPoints();
    static QString rowDeposits();
    static QString rowReturns();
    static QString rowDebt();
    static QString rowOrders();
    static QString countedField();
    static QString cashEmpty();
    static QString invalidNumberClose();
    static QString closeFailed();
    static QString endSession();
    static QString endSessionPrint();

    // Report printing.
    static QString noPrinter();
    static QString reportPrinted();
    static QString printError();
};

}  // namespace vyk
