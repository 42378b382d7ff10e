/*
 * Checks how the application starts: a loader builds the root widget from a library in the folder
 * it is given, the program path is dropped from the arguments, and the main window has a fixed
 * title, size and place.
 */
#include "app_loader.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "main_window.h"
#include "ui/app_root.h"

namespace {

TEST(AppLoader, LoadsTheLibraryFromTheDataFolderAndPassesArguments) {
    vyk::runner::AppLoader loader(QStringLiteral(VYK_APP_DATA_DIR));
    const QStringList arguments{QStringLiteral("--sso-file"), QStringLiteral("/tmp/hand off.json")};
    // With a null parent the unique_ptr is the sole owner. It is declared after the loader, so the
    // widget is destroyed while the loader still exists.
    std::unique_ptr<QWidget> root(loader.createRoot(arguments, nullptr));
    ASSERT_NE(root, nullptr) << loader.errorString().toStdString();
    auto* appRoot = qobject_cast<vyk::AppRoot*>(root.get());
    ASSERT_NE(appRoot, nullptr);
    EXPECT_EQ(appRoot->arguments(), arguments);
}

TEST(AppLoader, ReportsAMissingLibrary) {
    vyk::runner::AppLoader loader(QStringLiteral("/nonexistent-folder"));
    EXPECT_EQ(loader.createRoot({}, nullptr), nullptr);
    EXPECT_FALSE(loader.errorString().isEmpty());
}

TEST(Runner, DropsOnlyTheProgramPath) {
    EXPECT_EQ(vyk::runner::argumentsWithoutProgram(
                  {QStringLiteral("vyk_pos"), QStringLiteral("--sso-file"), QStringLiteral("f.json")}),
              (QStringList{QStringLiteral("--sso-file"), QStringLiteral("f.json")}));
    // A list holding just the program path must give an empty list.
    EXPECT_TRUE(vyk::runner::argumentsWithoutProgram({QStringLiteral("vyk_pos")}).isEmpty());
}

TEST(MainWindow, HasTheFixedTitleAndSize) {
    vyk::runner::MainWindow window(new QWidget);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kelvarunda Jiv"));
    EXPECT_EQ(window.size(), QSize(1280, 720));
    EXPECT_EQ(window.geometry().topLeft(), QPoint(10, 10));
}

}  // namespace

namespace {

TEST(MainWindow, ComesForwardFromMinimised) {
    vyk::runner::MainWindow window(new QWidget);
    window.showMinimized();
    // Without this stop, a window that never got minimised would pass the checks below whatever
    // bringForward does.
    ASSERT_TRUE(window.isMinimized());
    window.bringForward();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
