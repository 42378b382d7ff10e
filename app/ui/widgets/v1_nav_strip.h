#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <optional>

class QScrollArea;
class QTimer;
class QHBoxLayout;

namespace vyk {

/// The 40 × 33 arrow button at an end of a navigation strip.
class NavArrow : public QAbstractButton {
    Q_OBJECT
public:
    NavArrow(bool pointsLeft, QWidget* parent = nullptr);
    bool pointsLeft() const { return _pointsLeft; }
    QSize sizeHint() const override { return QSize(40, 33); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool _pointsLeft;
    bool _hovered = false;
};

/// A horizontal strip of tabs or chips that scrolls sideways with the wheel
/// and, when its items overflow, shows arrows that step to the next item
/// edge and repeat while held (after 250 ms, then every 60 ms).
class V1NavStrip : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int height = 36;
        std::optional<QColor> background{};
        QMargins insets{};
        QWidget* trailing = nullptr;  ///< after the right arrow, outside the scrolling part
    };

    explicit V1NavStrip(const QList<QWidget*>& items, Options options, QWidget* parent = nullptr);
    ~V1NavStrip() override;

    /// Replaces the items (the strip is rebuilt with new settings).
    void setItems(const QList<QWidget*>& items);
    const QList<QPointer<QWidget>>& items() const { return _items; }

    bool overflowing() const { return _overflowing; }
    int scrollOffset() const;
    int maxScrollOffset() const;
    /// Left edge of item `index` in the row's own coordinates; nothing while
    /// it is not laid out.
    std::optional<int> itemStart(int index) const;
    /// One arrow step forward (right) or backward (left).
    void step(bool forward);
    void startRepeat(bool forward);
    void stopRepeat();

    QScrollArea* scrollArea() const { return _scroll; }
    /// The strip's controls Tab reaches, in reading order: the left arrow,
    /// the items, the right arrow, then the trailing part's controls.
    QList<QWidget*> tabStops() const;
    QTimer* repeatTimer() const { return _repeatTimer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncOverflow();
    void scheduleSync();
    void resizeRow();

    Options _options;
    QList<QPointer<QWidget>> _items;
    QScrollArea* _scroll;
    QWidget* _row;
    QHBoxLayout* _rowLayout;
    NavArrow* _left;
    NavArrow* _right;
    QTimer* _repeatTimer;
    bool _repeatForward = true;
    bool _overflowing = false;
    bool _syncQueued = false;
};

}  // namespace vyk
