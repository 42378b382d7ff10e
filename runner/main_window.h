#pragma once

#include <QMainWindow>

namespace vyk::runner {

/// The top-level window: fixed title, 1280 × 720 at (10, 10), hosting the
/// application's root widget.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr int kOriginX = 10;
    static constexpr int kOriginY = 10;
    static const char* const kTitle;

    explicit MainWindow(QWidget* root);

    /// Restores the window when minimised, raises it and gives it the focus.
    void bringForward();
};

}  // namespace vyk::runner
