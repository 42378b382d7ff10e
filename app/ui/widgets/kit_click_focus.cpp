#include "ui/widgets/kit_click_focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTouchEvent>
#include <QWidget>
#include <QWindow>

namespace vyk {
namespace {

/// A control whose own focus comes by Tab only (or never) and which a click
/// presses: the kit's buttons and keypad keys, its tile grids.
bool keepsFocusWhenClicked(const QWidget* widget) {
    const Qt::FocusPolicy policy = widget->focusPolicy();
    if (policy & Qt::ClickFocus) return false;
    return qobject_cast<const QAbstractButton*>(widget) || policy == Qt::TabFocus;
}

bool takesClickFocus(const QWidget* widget) {
    return widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus);
}

/// A scroll area that only holds other widgets: a click on its blank space
/// scrolls nothing and types nothing, so it takes no focus either.
bool isPlainScrollArea(const QWidget* widget) { return widget->metaObject() == &QScrollArea::staticMetaObject; }

/// Sets `widget`'s own focus policy and nothing else's. Qt hands a policy on
/// to the widget's focus proxy (a view's viewport to its view): the proxies
/// keep theirs, so holding and giving back a viewport's click focus never
/// leaves its view taking the keys by a click.
void setOwnFocusPolicy(QWidget* widget, Qt::FocusPolicy policy) {
    std::vector<std::pair<QWidget*, Qt::FocusPolicy>> proxies;
    for (QWidget* proxy = widget->focusProxy(); proxy && proxies.size() < 16; proxy = proxy->focusProxy())
        proxies.emplace_back(proxy, proxy->focusPolicy());
    widget->setFocusPolicy(policy);
    // Each proxy given back hands its policy on to the next, which comes after.
    for (const auto& [proxy, own] : proxies) proxy->setFocusPolicy(own);
}

QWidget* widgetWindowOf(const QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) return top;
    return nullptr;
}

/// The widget a press at `pos` of `top` reaches, seen through a graphics view
/// into the widget its scene shows there (a row scaled down to fit), and the
/// chain of widgets from it up to `top` that Qt walks to give the focus.
std::vector<QWidget*> pressChain(QWidget* top, QPoint pos) {
    std::vector<QWidget*> chain;
    QWidget* at = top->childAt(pos);
    if (!at) at = top;
    // Inside a graphics view: the scene's widget under the press comes first.
    if (auto* view = qobject_cast<QGraphicsView*>(at->parentWidget()); view && view->viewport() == at) {
        const QPoint inViewport = at->mapFrom(top, pos);
        for (QGraphicsItem* item = view->itemAt(inViewport); item; item = item->parentItem()) {
            auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item);
            if (!proxy || !proxy->widget()) continue;
            QWidget* embedded = proxy->widget();
            const QPoint inEmbedded = proxy->mapFromScene(view->mapToScene(inViewport)).toPoint();
            for (QWidget* w = embedded->childAt(inEmbedded); w && w != embedded; w = w->parentWidget())
                chain.push_back(w);
            chain.push_back(embedded);
            break;
        }
    }
    for (QWidget* w = at; w; w = w->isWindow() ? nullptr : w->parentWidget()) chain.push_back(w);
    return chain;
}

}  // namespace

void KitClickFocus::ensureInstalled() {
    static QPointer<KitClickFocus> installed;
    if (installed || !qApp) return;
    installed = new KitClickFocus(qApp);
    qApp->installEventFilter(installed);
}

KitClickFocus::KitClickFocus(QObject* parent) : QObject(parent) {}

bool KitClickFocus::pressKeepsFocus(QWidget* top, QPoint pos) {
    for (QWidget* w : pressChain(top, pos)) {
        if (takesClickFocus(w)) return isPlainScrollArea(w);
        if (keepsFocusWhenClicked(w)) return true;
    }
    return false;
}

bool KitClickFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::TouchBegin)
        return false;
    // The press reaches the window first; Qt gives the focus when it passes
    // the press on to the widget under it.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return false;
    QWidget* top = widgetWindowOf(window);
    if (!top) return false;
    QPoint pos;
    if (type == QEvent::TouchBegin) {
        const auto* touch = static_cast<QTouchEvent*>(event);
        if (touch->points().isEmpty()) return false;
        pos = touch->points().constFirst().position().toPoint();
    } else {
        pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    }
    holdFocusAround(top, pos);
    return false;
}

void KitClickFocus::holdFocusAround(QWidget* top, QPoint pos) {
    // A press that came before the last one's policies were given back
    // (a double click) gives them back first, so none is kept stripped.
    restore();
    if (!pressKeepsFocus(top, pos)) return;
    // Every widget around the pressed control (the blank space of a scroll
    // area included) waits with its click focus until the press is delivered.
    for (QWidget* w : pressChain(top, pos)) {
        if (!(w->focusPolicy() & Qt::ClickFocus)) continue;
        _held.emplace_back(w, w->focusPolicy());
        setOwnFocusPolicy(w, Qt::FocusPolicy(w->focusPolicy() & ~Qt::ClickFocus));
    }
    // Qt gives the focus while it delivers this press; the policies come
    // back once it has (a press that opens a menu or a dialog runs a loop of
    // its own, where this runs too).
    if (!_held.empty()) QMetaObject::invokeMethod(this, [this] { restore(); }, Qt::QueuedConnection);
}

void KitClickFocus::restore() {
    for (auto& [widget, policy] : _held)
        if (widget) setOwnFocusPolicy(widget, policy);
    _held.clear();
}

}  // namespace vyk
