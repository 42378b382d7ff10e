#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace vyk {

class EndWrapLayout;

/// One row of the normal sale screen's header: a left group (label, field
/// and, on the product row, the quantity and unit) and a right group of
/// buttons. Narrow, the right group goes below, wrapped and aligned to the
/// end; very narrow, the movable part of the left group leads those lines.
class NormalSaleHeaderRow : public QWidget {
    Q_OBJECT
public:
    NormalSaleHeaderRow(QList<QWidget*> left, QList<QWidget*> movable, QList<QWidget*> right,
                        QWidget* parent = nullptr);

    /// 0 wide, 1 narrow, 2 very narrow.
    void arrange(int widthClass);
    int widthClass() const { return _class; }
    /// Whether the right group is on the first line.
    bool oneLine() const;

private:
    QList<QWidget*> _left, _movable, _right;
    QHBoxLayout* _first;
    EndWrapLayout* _second;
    QWidget* _secondLine;
    int _class = -1;
};

/// The width class of a header `width` pixels wide at text scale `scale`.
int normalSaleWidthClass(int width, double scale);

}  // namespace vyk
