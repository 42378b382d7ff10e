#pragma once

#include <QString>

namespace vyk {

class AppLocalizations;
struct PosSettings;

/// What the printer sharing dialog says about the receipt printer.
struct PrinterSharingView {
    bool shared = false;
    /// The address when shared, else why there is none.
    QString addressText;
    QString statusText;
};

/// From the device settings, or none while they are not available.
PrinterSharingView printerSharingView(const AppLocalizations& l, const PosSettings* settings);

}  // namespace vyk
