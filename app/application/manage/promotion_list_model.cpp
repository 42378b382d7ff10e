/*
 * Shows promotion programs as rows of a Qt list, with texts built by the promotion row helpers in
 * the current language. setPrograms hands old and new lists to patchManageRows, which matches them
 * by promotion id and reports through notify.
 */
#include "application/manage/promotion_list_model.h"

#include "application/manage/manage_list_patch.h"
#include "application/manage/promotion_row_texts.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Compares more than the row displays, such as daily hours and minimum amount, because program()
// hands out the whole stored program and a change there counts too.
bool samePromotionRow(const PromotionProgram& a, const PromotionProgram& b) {
    return a.promotionId == b.promotionId && a.promotionName == b.promotionName && a.discountType == b.discountType &&
           a.beginDate == b.beginDate && a.endDate == b.endDate && a.discountAmount == b.discountAmount &&
           a.discountPercent == b.discountPercent && a.detailIds == b.detailIds && a.objectType == b.objectType &&
           a.objectIds == b.objectIds && a.beginTime == b.beginTime && a.endTime == b.endTime &&
           a.buyMinimumAmount == b.buyMinimumAmount;
}

}  // namespace

int PromotionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_programs.size());
}

QVariant PromotionListModel::data(const QModelIndex& index, int role) const {
    // program() reads with at(), which throws past the end, so a stale index is answered with an
    // empty value first.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PromotionProgram& p = program(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return promotionRowTitle(p, appL10n());
    case SubtitleRole: return promotionRowSubtitle(p, appL10n());
    case IdRole: return p.promotionId;
    default: return {};
    }
}

void PromotionListModel::setPrograms(std::vector<PromotionProgram> programs) {
    ManageRowSignals<PromotionListModel> notify{*this};
    const bool reset = patchManageRows(
        _programs, std::move(programs), [](const PromotionProgram& p) { return p.promotionId; }, samePromotionRow,
        notify);
    // Counts only the calls where patchManageRows reports a full reset.
    if (reset) ++_resets;
}

}  // namespace vyk
