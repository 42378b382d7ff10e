#pragma once

#include <QMap>
#include <QString>

#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class AppLocalizations;

/// The placeholder each line Name shows as its value in the designer.
QMap<QString, QString> designerPreviewValues(const AppLocalizations& l);

/// The fixed time of the preview's sample: 17 June 2026, 10:00 local.
DateTime designerPreviewTime();

/// The sample sale the preview lays out and the test print prints. For
/// printing it is stamped `now` and carries `cashier` (trimmed; "Thu Ngân"
/// when empty); the preview always shows the fixed time and "Thu Ngân".
SaleDocument designerSampleDocument(bool forPrint, const DateTime& now = {}, const QString& cashier = {});

}  // namespace vyk
