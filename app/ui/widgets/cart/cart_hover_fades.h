#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace vyk {

/// Hover values that fade: each key moves between 0 (not hovered) and 1
/// (hovered) over 110 ms. A list view keeps one set for all its rows, so its
/// delegate paints from values rather than widgets holding state.
class CartHoverFades : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 110;

    /// `repaint` runs on every step (the view's viewport update).
    explicit CartHoverFades(std::function<void()> repaint, QObject* parent = nullptr);

    /// Starts fading `key` toward hovered or not.
    void set(const QString& key, bool hovered);
    /// Fades every key out.
    void clear();
    /// 0 … 1; 0 for unknown keys.
    qreal value(const QString& key) const;
    /// Ends every fade at once (pictures, tests).
    void finish();
    bool running() const { return _timer.isActive(); }

private:
    void step();

    struct Fade {
        qreal value = 0;
        bool target = false;
    };
    std::function<void()> _repaint;
    QHash<QString, Fade> _fades;
    QTimer _timer;
    qint64 _lastStep = 0;
};

}  // namespace vyk
