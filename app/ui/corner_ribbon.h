#pragma once

#include <QWidget>

namespace vyk {

/// A band across the window's top-end corner with a short word on it ("Debug"
/// while the application talks to a non-production store). It is drawn over
/// the page and lets every pointer event through to what lies under it.
class CornerRibbon : public QWidget {
public:
    CornerRibbon(const QString& text, QWidget* parent);

    QString text() const { return _text; }
    /// Keeps the ribbon in the parent's top-end corner; call after the parent resizes.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};

}  // namespace vyk
