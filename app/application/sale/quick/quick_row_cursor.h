#pragma once

namespace vyk {

/// Which part of the current list row the keyboard is on: 0 is the row
/// itself, -1, -2 … the buttons left of it (nearest first), 1, 2 … those right
/// of it. Left and Right step between them and stop at the last one; Space
/// presses the part reached. The part is kept while Up and Down change rows,
/// as in a table.
class QuickRowCursor {
public:
    int position() const { return _position; }
    bool onRow() const { return _position == 0; }

    /// Left: one step left, when the row has a button there.
    void left(int buttonsLeft) {
        if (_position > -buttonsLeft) --_position;
    }
    /// Right: one step right, when the row has a button there.
    void right(int buttonsRight) {
        if (_position < buttonsRight) ++_position;
    }
    /// Back to the row itself (the list was rebuilt or left).
    void reset() { _position = 0; }
    /// A row that lost buttons (the edit column hidden, a narrow layout)
    /// keeps the cursor on a part that exists.
    void fit(int buttonsLeft, int buttonsRight) {
        if (_position < -buttonsLeft) _position = -buttonsLeft;
        if (_position > buttonsRight) _position = buttonsRight;
    }

private:
    int _position = 0;
};

}  // namespace vyk
