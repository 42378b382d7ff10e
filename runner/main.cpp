// vyk_pos: the runner. Exit codes: 0 after a normal close, 1 when the window
// or the application cannot be created, 183 when another instance runs.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <cstdio>

#include "app_loader.h"
#include "in_process_messenger.h"
#include "main_window.h"
#include "runner_services.h"
#include "single_instance.h"
#include "still_starting_message.h"

namespace {

constexpr int kExitAlreadyRunning = 183;

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    vyk::runner::SingleInstance instance;
    switch (instance.acquire()) {
        case vyk::runner::SingleInstance::Outcome::First:
            break;
        case vyk::runner::SingleInstance::Outcome::Forwarded:
            return kExitAlreadyRunning;
        case vyk::runner::SingleInstance::Outcome::TimedOut:
            vyk::runner::makeStillStartingMessage()->exec();
            return kExitAlreadyRunning;
    }
    if (!instance.warning().isEmpty()) std::fprintf(stderr, "vyk_pos: %s\n", qPrintable(instance.warning()));

    // The method channels between the runner and the application; it outlives
    // the window and the application's root widget.
    vyk::channels::InProcessMessenger messenger;
    // Every channel exists before the application starts: it asks for the
    // default printer while starting.
    vyk::runner::RunnerServices services(messenger.abi());
    const QString dataFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    vyk::runner::AppLoader loader(dataFolder);
    QWidget* root =
        loader.createRoot(vyk::runner::argumentsWithoutProgram(QCoreApplication::arguments()), messenger.abi());
    if (!root) {
        std::fprintf(stderr, "vyk_pos: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    vyk::runner::MainWindow window(root);
    services.attachWindow(&window);
    QObject::connect(&instance, &vyk::runner::SingleInstance::activationRequested, &window, [&window] {
        std::fprintf(stderr, "vyk_pos: brought forward by a second start\n");
        window.bringForward();
    });
    window.show();
    if (!instance.listen()) std::fprintf(stderr, "vyk_pos: cannot serve a second start\n");
    const int code = QApplication::exec();
    services.detachWindow();
    return code;
}
