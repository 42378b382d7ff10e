#pragma once

// Pictures of the print settings screens under build/<preset>/screens/print/.
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include "support/screen_pictures.h"

namespace vyk::test {

/// Renders `widget` to screens/print/<name>_<language>.png, checked for cut
/// text and for its language.
inline bool savePrintScreen(QWidget* widget, const QString& name, const QString& language) {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    return savePicture(widget, QStringLiteral("print"), name, language);
}

}  // namespace vyk::test
