#include "support/tab_walk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>

#include "ui/widgets/fit_when_narrow.h"

namespace vyk::test {
namespace {

void pressOn(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

/// What the window shows of `widget`: a control of a scaled row is grabbed
/// through its view.
QImage shownPicture(QWidget* widget) {
    if (FitWhenNarrow* view = FitWhenNarrow::hosting(widget)) {
        const QRect box(widget->mapTo(view->row(), QPoint(0, 0)), widget->size());
        const qreal scale = view->rowScale();
        const QRect shown = view->mapFromScene(QRectF(box.topLeft() * scale, box.size() * scale)).boundingRect();
        view->viewport()->repaint();
        return view->viewport()->grab(shown.adjusted(-2, -2, 2, 2)).toImage();
    }
    // With a margin round it, as the window draws it: a ring the kit draws
    // just outside a panel, on its parent, counts too.
    QWidget* window = widget->window();
    const QRect box = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-6, -6, 6, 6) & window->rect();
    window->repaint(box);
    return window->grab(box).toImage();
}

}  // namespace

QWidget* keyHolder() { return FitWhenNarrow::keyHolder(); }

TabWalk walkTab(bool forward, int limit, const std::function<void(QWidget*)>& atStop) {
    TabWalk walk;
    QWidget* start = keyHolder();
    for (int i = 0; i < limit; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) break;
        if (forward) {
            pressOn(focus, Qt::Key_Tab, Qt::NoModifier);
        } else {
            pressOn(focus, Qt::Key_Backtab, Qt::ShiftModifier);
        }
        QWidget* now = keyHolder();
        if (now == start) {
            walk.cameRound = true;
            break;
        }
        if (walk.visited.contains(now)) {
            walk.repeated = now;
            break;
        }
        walk.visited << now;
        if (atStop && now) atStop(now);
    }
    return walk;
}

bool showsFocusRing(QWidget* widget) {
    if (!widget || keyHolder() != widget) return false;
    const QImage focused = shownPicture(widget);
    // Without the keys: they go for a moment to a speck beside the control
    // that draws nothing, inside whatever keeps the keys in (a dialog, the
    // counter lock); a control of a scaled row gives them to its window.
    QPointer<QWidget> back = QApplication::focusWidget();
    QWidget* window = widget->window();
    QWidget* sink = nullptr;
    Qt::FocusPolicy policy = window->focusPolicy();
    if (FitWhenNarrow* view = FitWhenNarrow::hosting(widget)) {
        window = view->window();
        policy = window->focusPolicy();
        window->setFocusPolicy(Qt::StrongFocus);
        window->setFocus(Qt::OtherFocusReason);
    } else {
        sink = new QWidget(widget->parentWidget() ? widget->parentWidget() : window);
        sink->setGeometry(0, 0, 1, 1);
        sink->setFocusPolicy(Qt::StrongFocus);
        sink->show();
        sink->setFocus(Qt::OtherFocusReason);
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QImage plain = shownPicture(widget);
    if (back) back->setFocus(Qt::OtherFocusReason);
    if (sink) {
        delete sink;
    } else {
        window->setFocusPolicy(policy);
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return focused.size() == plain.size() && focused != plain;
}

QString stopName(const QWidget* widget) {
    if (!widget) return QStringLiteral("(none)");
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return QString::fromLatin1(widget->metaObject()->className()) + u'#' + widget->objectName() + u'\'' +
           (button ? button->text() : widget->toolTip()) + u'\'';
}

QString stopNames(const QList<QPointer<QWidget>>& widgets) {
    QStringList names;
    for (const QPointer<QWidget>& w : widgets) names << stopName(w);
    return names.join(QStringLiteral(", "));
}

}  // namespace vyk::test
