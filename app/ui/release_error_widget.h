#pragma once

class QWidget;

namespace vyk {

/// What stands where a screen failed to build: a #151515 area with a short
/// notice that the error was logged (the error itself is never shown).
QWidget* releaseErrorWidget(QWidget* parent = nullptr);

}  // namespace vyk
