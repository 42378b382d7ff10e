#include "application/manage/promotion_list_model.h"

#include "application/manage/promotion_row_texts.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

bool samePromotionRow(const PromotionProgram& a, const PromotionProgram& b) {
    return a.promotionId == b.promotionId && a.promotionName == b.promotionName && a.discountType == b.discountType &&
           a.beginDate == b.beginDate && a.endDate == b.endDate && a.discountAmount == b.discountAmount &&
           a.discountPercent == b.discountPercent && a.detailIds == b.detailIds && a.objectType == b.objectType &&
           a.objectIds == b.objectIds && a.beginTime == b.beginTime && a.endTime == b.endTime &&
           a.buyMinimumAmount == b.buyMinimumAmount;
}

/// The first position where the two lists' ids differ.
std::size_t firstPromotionIdMismatch(const std::vector<PromotionProgram>& a, const std::vector<PromotionProgram>& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i].promotionId == b[i].promotionId) ++i;
    return i;
}

}  // namespace

int PromotionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_programs.size());
}

QVariant PromotionListModel::data(const QModelIndex& index, int role) const {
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
    const std::size_t oldSize = _programs.size();
    const std::size_t newSize = programs.size();
    const std::size_t split = firstPromotionIdMismatch(_programs, programs);
    const auto tailMatches = [&](std::size_t oldFrom, std::size_t newFrom) {
        if (oldSize - oldFrom != newSize - newFrom) return false;
        for (std::size_t i = 0; oldFrom + i < oldSize; ++i) {
            if (_programs[oldFrom + i].promotionId != programs[newFrom + i].promotionId) return false;
        }
        return true;
    };
    const auto changedRows = [&] {
        for (std::size_t i = 0; i < _programs.size(); ++i) {
            if (samePromotionRow(_programs[i], programs[i])) continue;
            _programs[i] = programs[i];
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at);
        }
    };
    if (oldSize == newSize && split == oldSize) {
        changedRows();
        return;
    }
    if (newSize == oldSize + 1 && tailMatches(split, split + 1)) {
        beginInsertRows({}, static_cast<int>(split), static_cast<int>(split));
        _programs.insert(_programs.begin() + static_cast<std::ptrdiff_t>(split), programs[split]);
        endInsertRows();
        changedRows();
        return;
    }
    if (oldSize == newSize + 1 && tailMatches(split + 1, split)) {
        beginRemoveRows({}, static_cast<int>(split), static_cast<int>(split));
        _programs.erase(_programs.begin() + static_cast<std::ptrdiff_t>(split));
        endRemoveRows();
        changedRows();
        return;
    }
    beginResetModel();
    _programs = std::move(programs);
    ++_resets;
    endResetModel();
}

}  // namespace vyk
