/*
 * Checks that loading the fonts registers both families with Qt and that asking for them yields
 * them, not a substitute.
 */
#include "core/app_fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace vyk {
namespace {

TEST(AppFonts, BundledFamiliesAreRegisteredAndChosen) {
    ASSERT_TRUE(loadAppFonts());
    EXPECT_TRUE(loadAppFonts());  // a second call changes nothing
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(appFontFamily()));
    EXPECT_TRUE(families.contains(documentFontFamily()));

    // QFontInfo reports the font Qt really matched, so a silent fallback would show another family
    // here.
    QFont bold(appFontFamily());
    bold.setWeight(QFont::Bold);
    EXPECT_EQ(QFontInfo(bold).family(), appFontFamily());
    EXPECT_EQ(QFontInfo(QFont(documentFontFamily())).family(), documentFontFamily());
}

}  // namespace
}  // namespace vyk
