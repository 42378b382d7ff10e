#pragma once

// Pictures of the cart views: build/<preset>/screens/cart/<name>.png,
// checked for cut text.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include "support/screen_pictures.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

/// cart/<name>_<language>.png, checked for its language as well.
inline bool saveCartScreen(QWidget* widget, const QString& name, const QString& language) {
    pump();
    // Widgets rebuilt with deleteLater are gone before the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pump();
    return savePicture(widget, QStringLiteral("cart"), name, language);
}

}  // namespace vyk::test
