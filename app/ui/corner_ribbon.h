#pragma once

#include <QWidget>

namespace vyk {

/// A tag in the window's top-end corner with a short word on it ("Debug"
/// while the application talks to a non-production store). Pages put their
/// own buttons in that corner, so the window keeps a strip of `kHeight` above
/// the page while the tag shows and the tag sits in it, over no control. It
/// lets every pointer event through.
class CornerRibbon : public QWidget {
public:
    static constexpr int kHeight = 16;

    CornerRibbon(const QString& text, QWidget* parent);

    QString text() const { return _text; }
    /// Keeps the tag in the parent's top-end corner; call after the parent resizes.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};

}  // namespace vyk
