#pragma once

#include <QString>

#include "domain/promotion/promotion_program.h"

namespace vyk {

class AppLocalizations;

/// A promotion's row in the list: its name ("Promo " and the id without
/// one), and the type, discount and dates.
QString promotionRowTitle(const PromotionProgram& program, const AppLocalizations& l);
QString promotionRowSubtitle(const PromotionProgram& program, const AppLocalizations& l);
/// The name the delete question uses: the name, else the id.
QString promotionRowDeleteName(const PromotionProgram& program);

}  // namespace vyk
