#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

namespace vyk {

/// An event filter for a dialog's frame: key presses that reach the frame
/// unhandled (from the body, a field or a button) go to the panel's
/// `takeKey(QKeyEvent*)`, which answers whether it used the key.
template <class Panel>
class PanelKeyForwarder : public QObject {
public:
    PanelKeyForwarder(Panel* panel, QObject* parent) : QObject(parent), _panel(panel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && _panel && _panel->takeKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<Panel> _panel;
};

}  // namespace vyk
