#pragma once

#include <QString>

class QWidget;

namespace vyk {

/// The short message bar at the bottom of a window. A window has at most
/// one: the next message replaces the one shown. It closes by itself after
/// `kShownMs`, on a tap, or when the screen that showed it is hidden or gone.
class PosSnackBar {
public:
    static constexpr int kShownMs = 4000;

    /// Shows `text` over `screen`'s window after the current event, and only
    /// if `screen` still exists and is visible then. The text is shown as
    /// plain text. An empty text shows nothing.
    static void show(QWidget* screen, const QString& text);
    /// Closes the bar of `anyWidget`'s window, if one is shown.
    static void hideCurrent(const QWidget* anyWidget);
    /// The text of the bar shown over `anyWidget`'s window; empty when none.
    static QString currentText(const QWidget* anyWidget);
};

}  // namespace vyk
