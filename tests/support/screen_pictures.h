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

/// Renders `widget` to screens/<area>/<name>_<language>.png and fails the
/// test for each text cut inside it and when the application's texts are not
/// in `language`, which must be one of the three. Returns whether the picture
/// was written and passed.
bool savePicture(QWidget* widget, const QString& area, const QString& name, const QString& language);

/// The same for the whole window `widget` is in.
bool saveWindowPicture(QWidget* widget, const QString& area, const QString& name, const QString& language);

/// For a widget whose texts are none of the application's (a kit control
/// with sample labels, the runner's own message): draws it as it stands with
/// the application's texts in each language in turn, so what the kit itself
/// words follows; the language current before is current again after.
void saveFixedTextPicture(QWidget* widget, const QString& area, const QString& name);

/// Switches the application's texts to each language in turn, has `show`
/// build and show the screen (returning the widget to draw, or nullptr when
/// it could not), and saves its picture; English is current again after.
void savePictureInEachLanguage(const QString& area, const QString& name,
                               const std::function<QWidget*(const QString& language)>& show);

/// Fails the test for each picture it drew in some of the three languages but
/// not all (a test made once per language by its parameter: not in exactly
/// that language, or its instances not covering all three), and forgets them.
/// Runs at the end of every test.
void expectPicturesInEveryLanguage();

/// Has every test of the program end with expectPicturesInEveryLanguage().
void installPictureLanguageCheck();

/// Fails the test for each text cut in `widget`'s window inside `widget`,
/// less the known ones; `where` names the picture in the messages.
bool expectNoCutText(QWidget* widget, const QString& where);

}  // namespace vyk::test
