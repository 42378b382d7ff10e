// The promotion list's model patches one row for one saved or deleted program.
#include <gtest/gtest.h>

#include "application/manage/promotion_list_model.h"

namespace vyk::test {
namespace {

// Builds lists whose order is the row order, with the id doubling as the name. The test hands the
// model whole new lists and watches which Qt signals and how many resets come out, since the model
// works out the difference by itself.
std::vector<PromotionProgram> promotionListOf(std::initializer_list<const char*> ids) {
    std::vector<PromotionProgram> out;
    for (const char* id : ids) out.push_back(PromotionProgram{.promotionId = id, .promotionName = QString(id)});
    return out;
}

TEST(PromotionListModel, ASaveOrDeleteTouchesOneRow) {
    PromotionListModel model;
    model.setPrograms(promotionListOf({"A", "C", "D"}));
    EXPECT_EQ(model.rowCount(), 3);
    // The first fill counts as a reset, so later checks compare against one, not zero.
    EXPECT_EQ(model.resets(), 1);

    // Connected after the first fill, so these hold only the rows touched by later updates.
    std::vector<int> changed, inserted, removed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&changed](const QModelIndex& from, const QModelIndex&) { changed.push_back(from.row()); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [&inserted](const QModelIndex&, int first, int) { inserted.push_back(first); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                     [&removed](const QModelIndex&, int first, int) { removed.push_back(first); });

    // Same ids in the same order; only the name in row 1 differs.
    auto edited = promotionListOf({"A", "C", "D"});
    edited[1].promotionName = QStringLiteral("Giảm 10%");
    model.setPrograms(edited);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0], 1);
    EXPECT_EQ(model.data(model.index(1), PromotionListModel::TitleRole).toString(), QStringLiteral("Giảm 10%"));

    auto added = edited;
    // B goes between A and C, so the rows become A, B, C, D.
    added.insert(added.begin() + 1, PromotionProgram{.promotionId = "B"});
    model.setPrograms(added);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0], 1);

    // Index 3 is D, the last row.
    added.erase(added.begin() + 3);
    model.setPrograms(added);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0], 3);
    EXPECT_EQ(model.rowCount(), 3);
    // None of the three updates fell back to a reset.
    EXPECT_EQ(model.resets(), 1);

    // No id is shared with A, B, C, so the model resets instead of patching.
    model.setPrograms(promotionListOf({"X", "Y"}));
    EXPECT_EQ(model.resets(), 2);
}

}  // namespace
}  // namespace vyk::test
