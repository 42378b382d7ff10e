#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace vyk {

/// Hears what painting code cuts to fit: code that elides a text reports the
/// whole text with the part it draws, so a check of the drawn screen can tell
/// an ellipsis the code chose from one that belongs to the text. Nothing
/// listens in the running application, where a report costs one pointer test.
class PaintedTextProbe {
public:
    virtual ~PaintedTextProbe() = default;
    /// `shown` (drawn in `box`, in the painter's coordinates) stands for `whole`.
    virtual void elided(const QPainter& painter, const QRectF& box, const QString& whole, const QString& shown) = 0;

    /// The one listener, or none (nullptr).
    static void install(PaintedTextProbe* probe);
    static PaintedTextProbe* installed();
};

/// Tells the listener, if any, that `shown` was drawn for `whole`.
void reportElidedText(const QPainter& painter, const QRectF& box, const QString& whole, const QString& shown);

}  // namespace vyk
