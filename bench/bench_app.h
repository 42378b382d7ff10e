#pragma once

// The benchmark program's one application object. Qt allows a single one per
// process and the screen cases need widgets, so every case, whichever runs
// first, asks here: any subset of cases runs in one program.
#include <QApplication>

namespace vyk::bench {

/// The program's QApplication, without a display unless one is asked for,
/// made on first use.
inline QApplication& benchApplication() {
    static QApplication* application = [] {
        static int argc = 1;
        static char name[] = "vyk_bench";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

}  // namespace vyk::bench
