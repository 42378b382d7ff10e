// The message a second start shows when the first never answers.
#include "still_starting_message.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include "support/screen_pictures.h"

namespace {

TEST(StillStartingMessage, SaysWhatToDoInTwoLines) {
    const std::unique_ptr<QMessageBox> box = vyk::runner::makeStillStartingMessage();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Kelvarunda Jiv"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->text(), QStringLiteral("Kelvarunda Jiv đang chạy hoặc đang đóng nhưng chưa hiện cửa sổ.\n"
                                          "Đợi vài giây rồi mở lại; nếu vẫn vậy, khởi động lại máy."));
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    box->show();
    // The runner speaks Vietnamese only, before any of the application's
    // texts are loaded: the same message whatever the application's language.
    vyk::test::saveFixedTextPicture(box.get(), QStringLiteral("runner"), QStringLiteral("still_starting_message"));
}

}  // namespace
