#pragma once

// Helpers of the payment dialogs' tests: their screenshots go to
// build/<preset>/screens/pay/, in Vietnamese, English and French.
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include "../widgets/kit_test_support.h"
#include "support/screen_pictures.h"

namespace vyk::test {

/// Renders `widget` to screens/pay/<name>_<language>.png, checked for cut
/// text and for its language.
inline bool savePayScreen(QWidget* widget, const QString& name, const QString& language) {
    pump();
    return savePicture(widget, QStringLiteral("pay"), name, language);
}

}  // namespace vyk::test
