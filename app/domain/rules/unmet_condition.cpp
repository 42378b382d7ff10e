/*
 * Renders an unmet condition as one line of text.
 */
#include "domain/rules/unmet_condition.h"

namespace vyk {

QString UnmetCondition::toString() const {
    // One arg call fills all places at once, so an id containing "%1" stays as it is.
    return QStringLiteral("UnmetCondition(%1, rule=%2, field=%3, line=%4)")
        .arg(code, ruleId, fieldId, lineIndex ? QString::number(*lineIndex) : QStringLiteral("null"));
}

}  // namespace vyk
