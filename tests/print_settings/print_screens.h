#pragma once

// Pictures of the print settings screens under build/<preset>/screens/print/.
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace vyk::test {

/// Renders `widget` to screens/print/<name>_<language>.png.
inline bool savePrintScreen(QWidget* widget, const QString& name, const QString& language) {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.mkpath(QStringLiteral("screens/print"));
    return widget->grab().save(
        dir.filePath(QStringLiteral("screens/print/") + name + QLatin1Char('_') + language + QStringLiteral(".png")));
}

}  // namespace vyk::test
