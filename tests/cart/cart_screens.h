#pragma once

// Pictures of the cart views: build/<preset>/screens/cart/<name>.png.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include "widgets/kit_test_support.h"

namespace vyk::test {

inline bool saveCartScreen(QWidget* widget, const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.mkpath(QStringLiteral("screens/cart"));
    pump();
    // Widgets rebuilt with deleteLater are gone before the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pump();
    return widget->grab().save(dir.filePath(QStringLiteral("screens/cart/") + name + QStringLiteral(".png")));
}

}  // namespace vyk::test
