// vyk_pos: the runner. Exit codes: 0 after a normal close, 1 when the window
// or the application cannot be created.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <cstdio>

#include "app_loader.h"
#include "in_process_messenger.h"
#include "main_window.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The method channels between the runner and the application; it outlives
    // the window and the application's root widget.
    vyk::channels::InProcessMessenger messenger;
    const QString dataFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    vyk::runner::AppLoader loader(dataFolder);
    QWidget* root =
        loader.createRoot(vyk::runner::argumentsWithoutProgram(QCoreApplication::arguments()), messenger.abi());
    if (!root) {
        std::fprintf(stderr, "vyk_pos: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    vyk::runner::MainWindow window(root);
    window.show();
    return QApplication::exec();
}
