#pragma once

#include <QApplication>
#include <QPrintDialog>

#include "widgets/kit_test_support.h"

namespace vyk::test {

/// The system print dialog on screen now, if any.
inline QPrintDialog* visiblePrintDialog() {
    QPrintDialog* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(widget); dialog && dialog->isVisible()) found = dialog;
    }
    return found;
}

/// The system print dialog once one shows within `limitMs` (null if none does).
inline QPrintDialog* waitForPrintDialog(int limitMs = 5000) {
    QPrintDialog* found = nullptr;
    waitUntil([&] { return (found = visiblePrintDialog()) != nullptr; }, limitMs);
    return found;
}

}  // namespace vyk::test
