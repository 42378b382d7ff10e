#pragma once

#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QRect>
#include <QRgb>
#include <functional>

class QTimer;

namespace vyk {

class DelegateTileGrid;

/// The short animations of a tile grid's painted tiles: a pressed tile
/// shrinks to 0.96 over 80 ms and grows back on release; a tile whose state
/// colours change blends from the old ones over 200 ms. They only paint: a
/// tap or a key is never held for them.
class TileAnimations : public QObject {
    Q_OBJECT
public:
    static constexpr int kPressMs = 80;
    static constexpr int kBlendMs = 200;
    static constexpr qreal kPressedScale = 0.96;

    /// Animations for `view`'s tiles (owned by the view); `pressable` adds
    /// the press feedback.
    static TileAnimations* attach(DelegateTileGrid* view, bool pressable);
    /// The animations of the view a delegate paints in; none when unattached.
    static TileAnimations* of(const QWidget* view);

    /// Milliseconds on a steady clock; tests set their own.
    void setClock(std::function<qint64()> clock) { _clock = std::move(clock); }

    /// The scale the tile at `index` is drawn at now.
    qreal pressScale(const QModelIndex& index) const;
    /// Colours of the tile `id` now: those of `state` with `colours`, blended
    /// from the state it was last painted in while a change is under way.
    QRgb blended(const QString& id, int state, const std::function<QRgb(int)>& colourOf) const;
    /// The tile `id` is painted in `state` now, at `where` in the viewport;
    /// starts a blend on a change.
    void painted(const QString& id, int state, const QRect& where = {}) const;

    /// Something still moves (pictures wait for the tiles to settle).
    bool moving() const;

    /// Press and release as the view's pointer reports them.
    void pressAt(const QModelIndex& index);
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TileAnimations(DelegateTileGrid* view, bool pressable);
    qint64 now() const { return _clock ? _clock() : defaultClock(); }
    static qint64 defaultClock();
    /// Repaints while anything moves; stops by itself.
    void keepPainting() const;
    /// Asks a paint of the tiles that moved since the last tick, only.
    void repaintMoving() const;

    struct Look {
        int state = 0;
        int from = 0;
        qint64 since = -1;  ///< when the change began; -1: settled
        QRect where{};      ///< where it was painted last; null: unknown
    };
    DelegateTileGrid* _view;
    std::function<qint64()> _clock;
    QPersistentModelIndex _pressed;
    bool _down = false;
    qint64 _pressChanged = -1;
    qreal _scaleAtChange = 1.0;
    mutable QHash<QString, Look> _looks;
    QTimer* _ticker;
};

/// `from` mixed into `to` by `t` (0: from, 1: to), each channel.
QRgb mixTileColour(QRgb from, QRgb to, qreal t);

}  // namespace vyk
