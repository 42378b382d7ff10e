// The message a second start shows when the first never answers.
#include "still_starting_message.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

namespace {

TEST(StillStartingMessage, SaysWhatToDoInTwoLines) {
    const std::unique_ptr<QMessageBox> box = vyk::runner::makeStillStartingMessage();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Kelvarunda Jiv"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->text(), QStringLiteral("Kelvarunda Jiv đang chạy hoặc đang đóng nhưng chưa hiện cửa sổ.\n"
                                          "Đợi vài giây rồi mở lại; nếu vẫn vậy, khởi động lại máy."));
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    box->show();
    const QDir screens(QCoreApplication::applicationDirPath() + QStringLiteral("/../screens/runner"));
    ASSERT_TRUE(QDir().mkpath(screens.path()));
    EXPECT_TRUE(box->grab().save(screens.filePath(QStringLiteral("still_starting_message.png"))));
}

}  // namespace
