#pragma once

// Helpers of the control kit's widget tests: tasks left running while the
// test works the dialog, key presses, and the gallery's PNG files.
#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "l10n/app_localizations.h"
#include "support/mouse_click.h"
#include "support/screen_pictures.h"
#include "support/event_waits.h"

namespace vyk::test {

/// A task started and left running; `finished` turns true once it returned.
template <typename T>
struct Pending {
    struct State {
        bool finished = false;
        std::optional<T> value;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    bool finished() const { return state->finished; }
    const std::optional<T>& value() const { return state->value; }
};

template <typename T>
QCoro::Task<> drivePending(QCoro::Task<T> task, std::shared_ptr<typename Pending<T>::State> state) {
    state->value.emplace(co_await task);
    state->finished = true;
}

template <typename T>
Pending<T> start(QCoro::Task<T>&& task) {
    Pending<T> pending;
    drivePending<T>(std::move(task), pending.state);
    return pending;
}

/// What a widget repaints, gathered from the last time `region` was cleared.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

/// Unit stand-in so void tasks fit Pending.
struct Done {};
inline QCoro::Task<Done> asDone(QCoro::Task<> task) {
    co_await task;
    co_return Done{};
}

/// Turns the event loop a bounded number of times (queued closes, layouts).
inline void pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents();
}

/// Turns the event loop until `done` holds or `limitMs` passed (network tests).
template <typename Predicate>
bool waitUntil(Predicate done, int limitMs = 5000) {
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        vyk::test::processEventsWaiting(20);
    return done();
}

inline void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  const QString& text = QString(), bool autoRepeat = false) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(target, &up);
}

/// Types `text` into `target`, one key press per character.
inline void typeText(QWidget* target, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        press(target, key, Qt::NoModifier, QString(c));
    }
}

/// A left click at `at` (the centre when not given) on `target`, as a mouse
/// gives it: through the window, so the focus moves as Qt's policy says.
inline void clickAt(QWidget* target, QPoint at = QPoint(-1, -1)) {
    mouseClick(target, at == QPoint(-1, -1) ? target->rect().center() : at);
}

/// The focused widget's class and name, for failure messages.
inline QString focusedName() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return QStringLiteral("(none)");
    return QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName();
}

/// Presses a key on whatever has the focus.
inline void pressFocused(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
    QWidget* target = QApplication::focusWidget();
    if (target) press(target, key, modifiers, text);
}

/// The folder the gallery writes to: build/<preset>/screens/kit.
/// The first and last column of `widget`, as its window draws it, holding a
/// pixel that stands out from its ground (the colour at its top left corner)
/// by more than `threshold` in a channel: where its text begins and ends;
/// (-1, -1) when there is none.
inline std::pair<int, int> inkColumns(QWidget* widget, int threshold = 96) {
    QWidget* window = widget->window();
    const QImage image = window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
    std::pair<int, int> columns{-1, -1};
    if (image.isNull()) return columns;
    const QColor ground = image.pixelColor(0, 0);
    const auto standsOut = [&](const QColor& c) {
        return std::abs(c.red() - ground.red()) > threshold || std::abs(c.green() - ground.green()) > threshold ||
               std::abs(c.blue() - ground.blue()) > threshold || std::abs(c.alpha() - ground.alpha()) > threshold;
    };
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (!standsOut(image.pixelColor(x, y))) continue;
            if (columns.first < 0) columns.first = x;
            columns.second = x;
            break;
        }
    }
    return columns;
}

inline QString screensDir() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.mkpath(QStringLiteral("screens/kit"));
    return dir.filePath(QStringLiteral("screens/kit"));
}

/// Where a screen test writes a picture: build/<preset>/screens/<folder>/<file>,
/// the folder made when missing.
inline QString screenPath(const QString& folder, const QString& file) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.mkpath(QStringLiteral("screens/") + folder);
    return dir.filePath(QStringLiteral("screens/%1/%2").arg(folder, file));
}

/// Renders `widget`'s window to screens/<folder>/<name>_<language>.png,
/// checked for cut text and for its language.
inline bool saveWindowIn(QWidget* widget, const QString& folder, const QString& name, const QString& language) {
    pump(10);
    return saveWindowPicture(widget, folder, name, language);
}

/// Renders `widget`, whose labels are the test's own, to
/// screens/kit/<name>_<language>.png in each language, checked for cut text.
inline void saveScreen(QWidget* widget, const QString& name) {
    pump();
    saveFixedTextPicture(widget, QStringLiteral("kit"), name);
}

/// Switches the kit's texts for the rest of a test; restores English after.
class LanguageScope {
public:
    explicit LanguageScope(const QString& name) { applyAppLocale(QLocale(name)); }
    ~LanguageScope() { applyAppLocale(QLocale(QStringLiteral("en"))); }
};

}  // namespace vyk::test
