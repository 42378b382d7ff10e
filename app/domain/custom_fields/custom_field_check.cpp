/*
 * Supplies the shared error results and a readable text form for the outcome of a value check.
 */
#include "domain/custom_fields/custom_field_check.h"

namespace vyk {

// Each accessor builds its result on the first call, once even with concurrent callers, and then
// returns a reference to that same object.
#define VYK_CHECK_CONSTANT(name, code)                                                         \
    const CustomFieldCheck& CustomFieldCheck::name() {                                         \
        static const CustomFieldCheck check = CustomFieldCheck::invalid(QStringLiteral(code)); \
        return check;                                                                          \
    }

VYK_CHECK_CONSTANT(empty, "empty")
VYK_CHECK_CONSTANT(notNumber, "not_number")
VYK_CHECK_CONSTANT(scale, "scale")
VYK_CHECK_CONSTANT(outOfRange, "out_of_range")
VYK_CHECK_CONSTANT(optionUnknown, "option_unknown")
VYK_CHECK_CONSTANT(dateInvalid, "date_invalid")
VYK_CHECK_CONSTANT(tooLong, "too_long")

#undef VYK_CHECK_CONSTANT

QString CustomFieldCheck::toString() const {
    if (value) return QStringLiteral("valid(%1)").arg(*value);
    // A default-constructed check has neither part; value_or turns that into "invalid()" instead
    // of reading an empty optional.
    return QStringLiteral("invalid(%1)").arg(error.value_or(QString()));
}

}  // namespace vyk
