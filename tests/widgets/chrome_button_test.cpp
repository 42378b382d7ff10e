// The bottom-bar button: its action by click and keys, no action means
// disabled, the inner margins widen it, and a picture of both styles.
#include <gtest/gtest.h>

#include <QHBoxLayout>

#include "kit_test_support.h"
#include "ui/widgets/chrome_button.h"
#include "ui/widgets/kit_icons.h"

namespace vyk {
namespace {

TEST(ChromeButtonTest, ClickEnterAndSpaceRunTheActionAndNoActionDisablesIt) {
    int runs = 0;
    ChromeButton button(QStringLiteral("Save settings"), kitIcon(kSaveIconAsset, QSize(18, 18)), [&] { ++runs; });
    button.show();
    button.setFocus();
    button.click();
    test::press(&button, Qt::Key_Return);
    test::press(&button, Qt::Key_Space);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(button.primary()) << "the plain dark face unless asked";

    ChromeButton inert(QStringLiteral("Save settings"), QPixmap(), {});
    EXPECT_FALSE(inert.isEnabled());
}

TEST(ChromeButtonTest, InnerMarginsWidenTheButtonAroundIconAndLabel) {
    const QPixmap icon = kitIcon(kSaveIconAsset, QSize(18, 18));
    ChromeButton tight(QStringLiteral("Lưu cấu hình thiết bị"), icon, [] {}, QMargins(0, 0, 0, 0));
    ChromeButton roomy(QStringLiteral("Lưu cấu hình thiết bị"), icon, [] {}, QMargins(24, 4, 24, 4), true);
    EXPECT_EQ(roomy.sizeHint().width(), tight.sizeHint().width() + 48);
    EXPECT_EQ(roomy.sizeHint().height(), tight.sizeHint().height() + 8);
    EXPECT_TRUE(roomy.primary());
    EXPECT_FALSE(icon.isNull()) << "the save icon is drawn by the kit";
}

TEST(ChromeButtonTest, PictureOfPlainFocusedAndPrimary) {
    QWidget bar;
    bar.setStyleSheet(QStringLiteral("background: #1C1C1C;"));
    auto* row = new QHBoxLayout(&bar);
    const QPixmap icon = kitIcon(kSaveIconAsset, QSize(18, 18));
    auto* plain = new ChromeButton(QStringLiteral("Lưu cấu hình"), icon, [] {}, QMargins(16, 0, 16, 0), false, &bar);
    auto* focused = new ChromeButton(QStringLiteral("Save settings"), icon, [] {}, QMargins(16, 0, 16, 0), false, &bar);
    auto* primary = new ChromeButton(QStringLiteral("Save"), icon, [] {}, QMargins(16, 0, 16, 0), true, &bar);
    row->addWidget(plain);
    row->addWidget(focused);
    row->addWidget(primary);
    bar.resize(560, 64);
    bar.show();
    focused->setFocus();
    test::saveScreen(&bar, QStringLiteral("chrome_button"));
}

}  // namespace
}  // namespace vyk
