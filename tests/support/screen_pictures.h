#pragma once

// The one way screen tests write their pictures: build/<preset>/screens/
// <area>/<name>_<language>.png, each checked for cut text and, when the name
// says a language, for being in that language.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vyk::test {

/// The three languages every screen is drawn in.
inline const QStringList& pictureLanguages() {
    static const QStringList languages{QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("fr")};
    return languages;
}

/// Where a picture goes, its folder made when missing.
QString picturePath(const QString& area, const QString& file);

/// Renders `widget` to screens/<area>/<name>_<language>.png (screens/<area>/
/// <name>.png when `language` is empty) and fails the test for each text cut
/// inside it and when the application's texts are not in `language`.
/// Returns whether the picture was written and passed.
bool savePicture(QWidget* widget, const QString& area, const QString& name, const QString& language);

/// The same for the whole window `widget` is in.
bool saveWindowPicture(QWidget* widget, const QString& area, const QString& name, const QString& language);

/// Switches the application's texts to each language in turn, has `show`
/// build and show the screen (returning the widget to draw, or nullptr when
/// it could not), and saves its picture; English is current again after.
void savePictureInEachLanguage(const QString& area, const QString& name,
                               const std::function<QWidget*(const QString& language)>& show);

/// Fails the test for each text cut in `widget`'s window inside `widget`,
/// less the known ones; `where` names the picture in the messages.
bool expectNoCutText(QWidget* widget, const QString& where);

}  // namespace vyk::test
