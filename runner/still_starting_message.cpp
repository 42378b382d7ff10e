#include "still_starting_message.h"

#include <QMessageBox>

#include "main_window.h"

namespace vyk::runner {

std::unique_ptr<QMessageBox> makeStillStartingMessage() {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Information, QString::fromUtf8(MainWindow::kTitle),
                                      QStringLiteral("Kelvarunda Jiv đang chạy hoặc đang đóng nhưng chưa hiện cửa sổ.\n"
                                                     "Đợi vài giây rồi mở lại; nếu vẫn vậy, khởi động lại máy."));
    // No window of ours is there to own it: keep it in front.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Wide enough that each sentence keeps to its line.
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: 460px; }"));
    return box;
}

}  // namespace vyk::runner
