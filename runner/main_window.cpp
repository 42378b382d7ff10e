/*
 * Frames the application's root widget in a titled window and can bring it forward.
 */
#include "main_window.h"

namespace vyk::runner {

const char* const MainWindow::kTitle = "Kelvarunda Jiv";

MainWindow::MainWindow(QWidget* root) {
    setWindowTitle(QString::fromUtf8(kTitle));
    setGeometry(kOriginX, kOriginY, kWidth, kHeight);
    setCentralWidget(root);
}

void MainWindow::bringForward() {
    // Clears only this bit, so a maximised window returns maximised.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

}  // namespace vyk::runner
