#pragma once

#include <QGraphicsView>
#include <QPointer>

class QGraphicsProxyWidget;

namespace vyk {

/// Lays a row out at the larger of the available width and its natural
/// width and, when it is then too wide or too tall, scales it down whole,
/// keeping its proportions (never up). The row's widgets stay live and
/// clickable: they are drawn through the view's transform, not as a bitmap.
class FitWhenNarrow : public QGraphicsView {
    Q_OBJECT
public:
    explicit FitWhenNarrow(QWidget* row, QWidget* parent = nullptr);

    QWidget* row() const { return _row; }
    /// The scale the row is drawn at (1 when it fits).
    qreal rowScale() const { return _scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fit();

    QPointer<QWidget> _row;
    QGraphicsProxyWidget* _proxy;
    qreal _scale = 1;
};

/// Reports a natural width of 0, so a fitting row does not count it; the
/// child takes whatever width is left (a label then cuts its text).
class ShrinkFirst : public QWidget {
    Q_OBJECT
public:
    explicit ShrinkFirst(QWidget* child, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

/// A toolbar row inside a FitWhenNarrow, then an 8 px gap and the gear menu,
/// which is never scaled.
class NarrowToolbarRow : public QWidget {
    Q_OBJECT
public:
    NarrowToolbarRow(const QList<QWidget*>& items, QWidget* gearMenu, QWidget* parent = nullptr);
    FitWhenNarrow* fitter() const { return _fit; }

private:
    FitWhenNarrow* _fit;
};

/// The body of a sale screen: the child on black.
class PosSafeBody : public QWidget {
    Q_OBJECT
public:
    explicit PosSafeBody(QWidget* child, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vyk
