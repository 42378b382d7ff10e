#include "support/screen_pictures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <cstring>
#include <map>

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
    return QStringLiteral("%1_%2.png").arg(name, language);
}

// The pictures the running test has drawn: <area>/<name> → its languages.
std::map<QString, QSet<QString>>& drawnPictures() {
    static std::map<QString, QSet<QString>> drawn;
    return drawn;
}

// Whether the application's texts are in `language`, one of the three.
bool expectLanguage(const QString& language, const QString& where) {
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
    if (!pictureLanguages().contains(language)) {
        ADD_FAILURE() << area.toStdString() << '/' << name.toStdString() << " is drawn in \"" << language.toStdString()
                      << "\", not in one of vi, en, fr";
        return false;
    }
    drawnPictures()[area + QLatin1Char('/') + name].insert(language);
    settlePicture();
    const QString where = area + QLatin1Char('/') + pictureFileName(name, language);
    const QString path = picturePath(area, pictureFileName(name, language));
    const bool saved = widget->grab().save(path, "PNG", kQuickPngQuality);
    EXPECT_TRUE(saved) << path.toStdString();
    const bool inLanguage = expectLanguage(language, where);
    const bool whole = expectNoCutText(widget, where);
    return saved && inLanguage && whole;
}

// The language a test instance is drawn in when its parameter is one, or a
// tuple holding one: "vi", "en" or "fr" as gtest prints it, in quotes; else
// empty.
QString parameterLanguage(const ::testing::TestInfo& test) {
    if (!test.value_param()) return QString();
    const QString value = QString::fromUtf8(test.value_param());
    QString found;
    for (const QString& language : pictureLanguages()) {
        if (!value.contains(QLatin1Char('"') + language + QLatin1Char('"'))) continue;
        if (!found.isEmpty()) return QString();
        found = language;
    }
    return found;
}

// A test's name without the index gtest adds to each instance of a
// parameterised test ("Sells/0" → "Sells").
QString familyName(const ::testing::TestInfo& test) {
    const QString name = QString::fromUtf8(test.name());
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return test.value_param() && slash > 0 ? name.left(slash) : name;
}

// The languages the instances of `test`'s parameterised family are drawn in,
// whether this process runs them or not (shards split a family).
QSet<QString> familyLanguages(const ::testing::TestInfo& test) {
    QSet<QString> languages;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    const QString family = familyName(test);
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        if (std::strcmp(suite.name(), test.test_suite_name()) != 0) continue;
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& sibling = *suite.GetTestInfo(t);
            if (familyName(sibling) == family) languages.insert(parameterLanguage(sibling));
        }
    }
    languages.remove(QString());
    return languages;
}

QStringList inPictureOrder(const QSet<QString>& languages) {
    QStringList list;
    for (const QString& language : pictureLanguages()) {
        if (languages.contains(language)) list << language;
    }
    return list;
}

// Checks the pictures of each test as it ends: they are per test, not per
// program, so the check holds however shards split the tests.
class PictureLanguageCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { drawnPictures().clear(); }
    void OnTestEnd(const ::testing::TestInfo&) override { expectPicturesInEveryLanguage(); }
};

}  // namespace

void expectPicturesInEveryLanguage() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString parameter = test ? parameterLanguage(*test) : QString();
    const QSet<QString> all(pictureLanguages().begin(), pictureLanguages().end());
    // A test made once per language by its parameter draws in that language,
    // and its instances together in all three.
    const QSet<QString> expected = parameter.isEmpty() ? all : QSet<QString>{parameter};
    for (const auto& [picture, languages] : drawnPictures()) {
        if (languages != expected) {
            ADD_FAILURE() << picture.toStdString() << " is drawn in " << inPictureOrder(languages).join(QStringLiteral(", ")).toStdString()
                          << " but not in " << inPictureOrder(expected - languages).join(QStringLiteral(", ")).toStdString();
        }
    }
    if (!parameter.isEmpty() && !drawnPictures().empty() && familyLanguages(*test) != all) {
        ADD_FAILURE() << test->test_suite_name() << '.' << familyName(*test).toStdString()
                      << " draws its pictures in " << inPictureOrder(familyLanguages(*test)).join(QStringLiteral(", ")).toStdString()
                      << " only: its instances must cover vi, en, fr";
    }
    drawnPictures().clear();
}

void installPictureLanguageCheck() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PictureLanguageCheck);
}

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

void saveFixedTextPicture(QWidget* widget, const QString& area, const QString& name) {
    const QString current = appL10n().localeName();
    for (const QString& language : pictureLanguages()) {
        applyAppLocale(QLocale(language));
        savePicture(widget, area, name, language);
    }
    applyAppLocale(QLocale(current));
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
