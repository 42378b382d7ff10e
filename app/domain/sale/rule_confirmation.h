#pragma once

#include <QString>

#include "domain/date_time.h"

namespace vyk {

/// The cashier's answer to an invoice rule that asks for a confirmation; kept
/// on the document. The JSON keys are the field names.
struct RuleConfirmation {
    QString ruleId{};           ///< the rule confirmed
    QString questionText{};     ///< the question as shown
    QString confirmedBy{};      ///< the signed-in user's id, else the user name, else ""
    QString confirmedByName{};  ///< their full name, else the user name, else ""
    DateTime confirmedAt{};     ///< local time of the confirmation
};

}  // namespace vyk
