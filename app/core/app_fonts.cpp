/*
 * Registers the bundled font files with Qt and names the families that screens and documents ask
 * for. Registration happens on the first loadAppFonts call, and its result is kept for the life of
 * the process.
 */
#include "core/app_fonts.h"

#include "domain/log.h"

#include <QFontDatabase>
#include <QStringList>

namespace vyk {

namespace {

// Filled during static initialization, so loadAppFonts must not be called from another source
// file's static initializer, where this list might still be empty.
const QStringList kFontResources = {
    QStringLiteral(":/fonts/Inter-Regular.otf"),  QStringLiteral(":/fonts/Inter-Medium.otf"),
    QStringLiteral(":/fonts/Inter-SemiBold.otf"), QStringLiteral(":/fonts/Inter-Bold.otf"),
    QStringLiteral(":/fonts/Roboto-Regular.ttf"), QStringLiteral(":/fonts/Roboto-Bold.ttf"),
    QStringLiteral(":/fonts/Roboto-Italic.ttf"),
    // Designed receipts: Inter's italics, and the serif and monospaced faces
    // that stand in for the template font families.
    QStringLiteral(":/fonts/Inter-Italic.otf"), QStringLiteral(":/fonts/Inter-SemiBoldItalic.otf"),
    QStringLiteral(":/fonts/DejaVuSerif.ttf"), QStringLiteral(":/fonts/DejaVuSerif-Bold.ttf"),
    QStringLiteral(":/fonts/DejaVuSerif-Italic.ttf"), QStringLiteral(":/fonts/DejaVuSerif-BoldItalic.ttf"),
    QStringLiteral(":/fonts/DejaVuSansMono.ttf"), QStringLiteral(":/fonts/DejaVuSansMono-Bold.ttf"),
    QStringLiteral(":/fonts/DejaVuSansMono-Oblique.ttf"), QStringLiteral(":/fonts/DejaVuSansMono-BoldOblique.ttf"),
};

bool registerAll() {
    bool ok = true;
    for (const QString& resource : kFontResources) {
        // Qt returns -1 for a font it cannot load. The loop goes on, so one bad file does not keep
        // the rest from being registered.
        if (QFontDatabase::addApplicationFont(resource) < 0) {
            log::warn(QStringLiteral("font"), QStringLiteral("could not register %1").arg(resource));
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool loadAppFonts() {
    // A function-local static runs once even when several threads race.
    static const bool loaded = registerAll();
    // A false result is kept too: later calls return it without trying again.
    return loaded;
}

QString appFontFamily() {
    return QStringLiteral("Inter");
}

QString documentFontFamily() {
    return QStringLiteral("Roboto");
}

}  // namespace vyk
