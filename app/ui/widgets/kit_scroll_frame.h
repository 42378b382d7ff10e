#pragma once

#include <QScrollArea>

namespace vyk {

/// The kit's scroll frame: a Tab stop only while it scrolls content that has
/// no stop of its own (text, a picture, a list of lines), so the keyboard can
/// bring every part into sight; then it draws the kit's ring while it has the
/// keys, and the arrows, Page Up/Down, Home and End scroll it. A frame whose
/// content has controls leaves the keys to them (each control reached by Tab
/// scrolls into sight), and a click on a frame never gives it the keys.
///
/// It keeps QScrollArea's meta-object, so code that treats a plain scroll
/// area (not a pager built on one) treats this frame alike.
class KitScrollFrame : public QScrollArea {
public:
    explicit KitScrollFrame(QWidget* parent = nullptr);

    /// Whether the frame is a Tab stop now.
    bool isStop() const { return focusPolicy() != Qt::NoFocus; }
    /// Looks again whether the frame is a stop (its content changed).
    void updateStop();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace vyk
