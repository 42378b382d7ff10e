#include "support/screen_pictures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPixmap>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "support/cut_text_check.h"

namespace vyk::test {

namespace {

// Cut text the check finds that is not mended yet: the start of the
// picture's path (<area>/<name>) and the start of the text as drawn. Each
// entry is a known fault waiting for its fix, not a verdict that it is fine.
struct KnownCut {
    const char* picture;
    const char* text;
};
const KnownCut kKnownCuts[] = {
    // The kit gallery shows on purpose how a button cuts a label too long.
    {"kit/buttons_", "A very long label th"},
};

bool knownCut(const QString& picture, const CutText& cut) {
    for (const KnownCut& entry : kKnownCuts) {
        if (picture.startsWith(QString::fromUtf8(entry.picture)) && cut.text.startsWith(QString::fromUtf8(entry.text)))
            return true;
    }
    return false;
}

void settlePicture() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// Quality 89 is zlib's fastest level for Qt's PNG writer: the pictures are
// for people to open, and the default level takes half as long again to
// write them (some 800 in a full test run).
constexpr int kQuickPngQuality = 89;

QString pictureFileName(const QString& name, const QString& language) {
    return (language.isEmpty() ? name : QStringLiteral("%1_%2").arg(name, language)) + QStringLiteral(".png");
}

// Whether the application's texts are in `language` ("vi", "en", "fr"); any
// other name says nothing.
bool expectLanguage(const QString& language, const QString& where) {
    if (!pictureLanguages().contains(language)) return true;
    const QString current = appL10n().localeName();
    EXPECT_EQ(current, language) << where.toStdString() << " is drawn with the texts of \"" << current.toStdString()
                                 << "\"";
    return current == language;
}

bool checkedSave(QWidget* widget, const QString& area, const QString& name, const QString& language) {
    if (!widget) {
        ADD_FAILURE() << "no widget to draw for " << area.toStdString() << '/' << name.toStdString();
        return false;
    }
    settlePicture();
    const QString where = area + QLatin1Char('/') + pictureFileName(name, language);
    const QString path = picturePath(area, pictureFileName(name, language));
    const bool saved = widget->grab().save(path, "PNG", kQuickPngQuality);
    EXPECT_TRUE(saved) << path.toStdString();
    const bool inLanguage = expectLanguage(language, where);
    const bool whole = expectNoCutText(widget, where);
    return saved && inLanguage && whole;
}

}  // namespace

QString picturePath(const QString& area, const QString& file) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.mkpath(QStringLiteral("screens/") + area);
    return dir.filePath(QStringLiteral("screens/%1/%2").arg(area, file));
}

bool expectNoCutText(QWidget* widget, const QString& where) {
    QWidget* window = widget->window();
    const TextCheck check = checkCutText(window);
    const QRect inside(widget->mapTo(window, QPoint(0, 0)), widget->size());
    bool whole = true;
    for (const CutText& cut : check.cut) {
        if (!inside.intersects(cut.box) || knownCut(where, cut)) continue;
        ADD_FAILURE() << where.toStdString() << ": cut text: " << cut.describe().toStdString();
        whole = false;
    }
    return whole;
}

bool savePicture(QWidget* widget, const QString& area, const QString& name, const QString& language) {
    return checkedSave(widget, area, name, language);
}

bool saveWindowPicture(QWidget* widget, const QString& area, const QString& name, const QString& language) {
    return checkedSave(widget ? widget->window() : nullptr, area, name, language);
}

void savePictureInEachLanguage(const QString& area, const QString& name,
                               const std::function<QWidget*(const QString& language)>& show) {
    for (const QString& language : pictureLanguages()) {
        applyAppLocale(QLocale(language));
        QWidget* widget = show(language);
        if (widget) {
            savePicture(widget, area, name, language);
        } else {
            ADD_FAILURE() << area.toStdString() << '/' << name.toStdString() << ": nothing to draw in "
                          << language.toStdString();
        }
    }
    applyAppLocale(QLocale(QStringLiteral("en")));
}

}  // namespace vyk::test
