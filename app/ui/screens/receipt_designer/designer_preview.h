#pragma once

#include <QWidget>

namespace vyk {

class ReceiptDesignerState;

/// The live preview: the state's receipt image scaled down (never up) to
/// the paper strip less a 10-pixel margin, at the top centre.
class DesignerPreview : public QWidget {
    Q_OBJECT
public:
    explicit DesignerPreview(ReceiptDesignerState& state, QWidget* parent = nullptr);
    /// The strip's width for the working template: 279 for K58, else 339.
    int stripWidth() const;
    /// Height of the scaled receipt at the current width.
    int contentHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReceiptDesignerState& _state;
};

}  // namespace vyk
