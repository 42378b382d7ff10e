#pragma once

#include <QGraphicsView>
#include <QPointer>

class QGraphicsProxyWidget;

namespace vyk {

/// Lays a row out at the larger of the available width and its natural
/// width and, when it is then too wide or too tall, scales it down whole,
/// keeping its proportions (never up). The row's widgets stay live and
/// clickable: they are drawn through the view's transform, not as a bitmap.
///
/// The row lives in a window of its own, so the page's Tab chain holds the
/// view in its place: Tab and Backtab step into the row, walk its controls
/// in their order (each drawn with its focus ring, at the row's scale) and
/// leave it at its ends. While a control of the row has the keys, the
/// application's focus widget is the view; `keyHolder` tells which control.
class FitWhenNarrow : public QGraphicsView {
    Q_OBJECT
public:
    explicit FitWhenNarrow(QWidget* row, QWidget* parent = nullptr);

    QWidget* row() const { return _row; }
    /// The scale the row is drawn at (1 when it fits).
    qreal rowScale() const { return _scale; }
    /// The row's controls Tab reaches, in their order.
    QList<QWidget*> tabStops() const;
    /// The control of the row that has the keys, or null.
    QWidget* focusedControl() const;

    /// The view whose row holds `widget`, or null.
    static FitWhenNarrow* hosting(const QWidget* widget);
    /// The widget that holds the keys as a user sees it: the focus widget,
    /// or the control inside the row a view of this kind has the keys for.
    static QWidget* keyHolder();
    /// Orders the page's Tab chain as `chain` lists it; a control inside a
    /// scaled row stands in the chain by its view, and keeps its place in
    /// the row.
    static void setTabChain(const QList<QWidget*>& chain);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fit();
    /// Gives the keys to `control` of the row; the view has them.
    void focusControl(QWidget* control, Qt::FocusReason reason);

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
