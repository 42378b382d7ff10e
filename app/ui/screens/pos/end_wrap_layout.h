#pragma once

#include <QLayout>
#include <QList>

namespace vyk {

/// Lays its widgets out in runs that wrap when the width runs out, each run
/// aligned to the end; the first `leading` widgets instead start the first
/// run at its left. Height follows the width, so a wrapped run never cuts a
/// button narrower than its label.
class EndWrapLayout : public QLayout {
public:
    explicit EndWrapLayout(QWidget* parent = nullptr, int spacing = 6, int runSpacing = 5);
    ~EndWrapLayout() override;

    /// How many of the first widgets lead the first run at the left.
    void setLeading(int count);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> _items;
    int _leading = 0;
    int _spacing;
    int _runSpacing;
};

}  // namespace vyk
