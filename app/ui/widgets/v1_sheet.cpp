#include "ui/widgets/v1_sheet.h"

#include <QCoro/QCoroSignal>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "ui/widgets/v1_dialog_barrier.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

constexpr int kSheetCornerRadius = 16;
constexpr int kSheetGrabBarTop = 8;

/// The sheet's light frame: rounded top corners and a small grab bar above
/// the content, which keeps its own margins.
class V1SheetFrame : public QWidget {
public:
    explicit V1SheetFrame(QWidget* content) {
        setObjectName(QStringLiteral("v1SheetFrame"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, kSheetGrabBarTop + 12, 0, 0);
        column->setSpacing(0);
        if (content) column->addWidget(content);
        // The content's height limit in percent of the window, when it sets one.
        if (content && content->property("v1SheetMaxPercent").isValid())
            setProperty("v1SheetMaxPercent", content->property("v1SheetMaxPercent"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath path;
        path.moveTo(box.left(), box.bottom() + 1);
        path.lineTo(box.left(), box.top() + kSheetCornerRadius);
        path.quadTo(box.topLeft(), QPointF(box.left() + kSheetCornerRadius, box.top()));
        path.lineTo(box.right() + 1 - kSheetCornerRadius, box.top());
        path.quadTo(QPointF(box.right() + 1, box.top()), QPointF(box.right() + 1, box.top() + kSheetCornerRadius));
        path.lineTo(box.right() + 1, box.bottom() + 1);
        path.closeSubpath();
        painter.fillPath(path, QColor(0xFA, 0xFA, 0xFA));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xC8, 0xC8, 0xC8));
        painter.drawRoundedRect(QRectF(box.center().x() - 20, kSheetGrabBarTop, 40, 4), 2, 2);
    }
};

}  // namespace

QCoro::Task<std::optional<std::any>> showV1SheetAny(QWidget* context, V1DialogBuilder builder) {
    // As with the dialogs, the route lives in this frame so the await is safe
    // whatever happens to the window.
    auto route = std::make_unique<V1DialogRoute>();
    if (!context) co_return std::nullopt;
    auto* barrier = new V1DialogBarrier(context->window(), route.get(), true);
    barrier->setPlacement(V1DialogBarrier::Placement::bottomSheet);
    barrier->setPanel(new V1SheetFrame(builder(*route)));
    co_await qCoro(route.get(), &V1DialogRoute::closed);
    co_return route->result();
}

}  // namespace vyk
