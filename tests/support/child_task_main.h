#pragma once

// The main loop of a program a test starts as a child process.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <functional>

namespace vyk::test {

/// Runs `work` once the event loop of `app` is going and ends the loop with
/// what it returns; a `work` that throws says why on stderr and exits with 1.
inline int execTaskToExit(QCoreApplication& app, std::function<QCoro::Task<int>()> work) {
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        [](std::function<QCoro::Task<int>()> task, int* code) -> QCoro::Task<void> {
            try {
                *code = co_await task();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "failed: %s\n", error.what());
            }
            QCoreApplication::exit(*code);
        }(std::move(work), &exitCode);
    });
    app.exec();
    return exitCode;
}

}  // namespace vyk::test
