#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vyk {

/// The kit dialogs open over one top-level window, bottom first. The router
/// and the shortcuts ask it whether a dialog covers a screen.
///
/// It also keeps the keys in the top one: when the focused widget there goes
/// away (hidden, disabled, rebuilt), Qt hands the focus to the next widget of
/// the whole window, often on the page below; the keys go back to the field
/// last used up there, else its first field.
class V1OverlayStack : public QObject {
    Q_OBJECT
public:
    /// The stack of `widget`'s window, created on first use when `create`.
    static V1OverlayStack* of(const QWidget* widget, bool create = true);
    /// True when a dialog is open in `widget`'s window and `widget` is not
    /// inside the top-most one (so the dialog covers it).
    static bool isCovered(const QWidget* widget);

    bool isDialogOpen() const { return !_barriers.isEmpty(); }
    int depth() const { return int(_barriers.size()); }
    QWidget* top() const { return _barriers.isEmpty() ? nullptr : _barriers.last().data(); }

    void push(QWidget* barrier);
    void remove(QWidget* barrier);

signals:
    void changed();

private:
    explicit V1OverlayStack(QWidget* window);
    void focusChanged(QWidget* old, QWidget* now);
    void bringKeysBack(const QPointer<QWidget>& covering);

    QList<QPointer<QWidget>> _barriers;
    /// The field of the top one the user last typed in.
    QPointer<QWidget> _lastField;
};

}  // namespace vyk
