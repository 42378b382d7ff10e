#pragma once

// Helpers of the payment dialogs' tests: their screenshots go to
// build/<preset>/screens/pay/, in Vietnamese and English.
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include "../widgets/kit_test_support.h"

namespace vyk::test {

inline QString payScreensDir() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.mkpath(QStringLiteral("screens/pay"));
    return dir.filePath(QStringLiteral("screens/pay"));
}

/// Renders `widget` to screens/pay/<name>_<language>.png.
inline bool savePayScreen(QWidget* widget, const QString& name, const QString& language) {
    pump();
    return widget->grab().save(payScreensDir() + QLatin1Char('/') + name + QLatin1Char('_') + language +
                               QStringLiteral(".png"));
}

}  // namespace vyk::test
