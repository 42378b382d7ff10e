#include "ui/widgets/pos_snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

constexpr int kSnackMaxWidth = 560;
constexpr int kSnackBottomGap = 24;
const char* const kSnackObjectName = "posSnackBar";

/// The bar itself: a dark rounded box with one plain-text label, kept at the
/// bottom centre of its window and above everything else there.
class PosSnackBarView : public QWidget {
public:
    PosSnackBarView(QWidget* window, QWidget* screen, const QString& text) : QWidget(window), _screen(screen) {
        setObjectName(QLatin1String(kSnackObjectName));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        _label = new QLabel(text, this);
        _label->setTextFormat(Qt::PlainText);
        _label->setWordWrap(true);
        // The font is set, not styled: the bar is measured before it is shown,
        // when a style sheet's font would not be applied yet.
        _label->setFont(kitFont(14));
        setKitTextColor(_label, Qt::white);
        // Room for the marks stacked over Vietnamese capitals ("Đã", "Ẩn"),
        // which rise above the font's line.
        _label->setContentsMargins(0, 3, 0, 3);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->addWidget(_label);
        window->installEventFilter(this);
        if (screen && screen != window) screen->installEventFilter(this);
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { dismiss(); });
        _timer.start(PosSnackBar::kShownMs);
        place();
        QWidget::show();
        raise();
    }

    QString text() const { return _label->text(); }

    /// Hides the bar at once and frees it on the next turn of the loop.
    void dismiss() {
        setProperty("closing", true);
        hide();
        deleteLater();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x32, 0x32, 0x32, 0xF0));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    void mousePressEvent(QMouseEvent*) override { dismiss(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
            // Dialogs opened later stay under the bar; a resize re-centres it.
            if (event->type() == QEvent::Resize) place();
            QTimer::singleShot(0, this, [this] { raise(); });
        } else if (watched == _screen && event->type() == QEvent::Hide) {
            dismiss();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void place() {
        const QRect area = parentWidget()->rect();
        const int width = qMin(kSnackMaxWidth, area.width() - 32);
        const int height = _label->heightForWidth(width - 32) + 24;
        setGeometry((area.width() - width) / 2, area.height() - height - kSnackBottomGap, width, height);
    }

    QPointer<QWidget> _screen;
    QLabel* _label = nullptr;
    QTimer _timer;
};

PosSnackBarView* posSnackBarOf(const QWidget* anyWidget) {
    if (!anyWidget) return nullptr;
    QWidget* window = anyWidget->window();
    for (QObject* child : window->children()) {
        if (child->objectName() == QLatin1String(kSnackObjectName) && !child->property("closing").toBool())
            return static_cast<PosSnackBarView*>(child);
    }
    return nullptr;
}

}  // namespace

void PosSnackBar::show(QWidget* screen, const QString& text) {
    if (!screen || text.isEmpty()) return;
    QPointer<QWidget> target(screen);
    // After the current event, so a rebuild or a closing dialog settles first.
    QTimer::singleShot(0, screen, [target, text] {
        if (!target || !target->isVisible()) return;
        if (PosSnackBarView* shown = posSnackBarOf(target)) shown->dismiss();
        new PosSnackBarView(target->window(), target, text);
    });
}

void PosSnackBar::hideCurrent(const QWidget* anyWidget) {
    if (PosSnackBarView* shown = posSnackBarOf(anyWidget)) shown->dismiss();
}

QString PosSnackBar::currentText(const QWidget* anyWidget) {
    const PosSnackBarView* bar = posSnackBarOf(anyWidget);
    return bar ? bar->text() : QString();
}

}  // namespace vyk
