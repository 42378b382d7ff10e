#pragma once

#include <QString>

#include "domain/custom_fields/custom_field_check.h"
#include "domain/custom_fields/custom_field_def.h"

namespace vyk {

/// Checks a typed value against its field and gives the normalised text to
/// store: numbers in plain decimal form ("1.234,5" → "1234.5"), dates as
/// yyyy-mm-dd (day/month/year is accepted too), choices as the option key,
/// other texts trimmed and at most 200 characters.
CustomFieldCheck validateCustomFieldValue(const CustomFieldDef& field, const QString& value);

/// Display text of a stored value: numbers grouped with "." and a "," decimal
/// mark, dates as dd/mm/yyyy, choices by their label (archived ones too);
/// anything unrecognised is shown as stored.
QString formatCustomFieldValue(const CustomFieldDef& field, const QString& stored);

}  // namespace vyk
