#include "ui/widgets/sync_status_strip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimerEvent>

#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

/// The strip's one line: elided, with figures of equal width when asked.
class StripMessage : public QWidget {
public:
    StripMessage(bool tabular, QColor color, QWidget* parent) : QWidget(parent), _tabular(tabular), _color(color) {
        setFont(kitFont(14, QFont::Medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString text;
    void setColor(QColor color) {
        _color = color;
        update();
    }
    QSize sizeHint() const override { return QSize(200, fontMetrics().height() + 4); }
    QSize minimumSizeHint() const override { return QSize(40, fontMetrics().height() + 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(_color);
        if (_tabular) {
            drawTabularText(painter, rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            drawElidedText(painter, rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }

private:
    bool _tabular;
    QColor _color;
};

SyncStatusStrip::SyncStatusStrip(Options options, QWidget* parent) : QWidget(parent), _options(options) {
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(_options.padding);
    _row->setSpacing(8);
    _message = new StripMessage(_options.tabularFigures, _options.foreground, this);
    _message->setObjectName(QStringLiteral("StripMessage"));
    _row->addWidget(_message, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SyncStatusStrip::setColors(const QColor& background, const QColor& foreground) {
    _options.background = background;
    _options.foreground = foreground;
    _message->setColor(foreground);
    update();
}

void SyncStatusStrip::setMessage(const QString& message) {
    _message->text = message;
    _message->update();
    setAccessibleName(message);
}

QString SyncStatusStrip::message() const {
    return _message->text;
}

void SyncStatusStrip::setLeading(QWidget* leading) {
    if (_leading == leading) return;
    delete _leading;
    _leading = leading;
    if (_leading) _row->insertWidget(0, _leading, 0, Qt::AlignVCenter);
}

void SyncStatusStrip::addAction(QWidget* action) {
    _row->addWidget(action, 0, Qt::AlignVCenter);
}

void SyncStatusStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _options.background);
}

StripProgressRing::StripProgressRing(QWidget* parent) : QWidget(parent) {
    setFixedSize(18, 18);
    _timer = startTimer(50);
}

void StripProgressRing::setFraction(std::optional<double> fraction) {
    _fraction = fraction;
    if (_fraction && _timer) {
        killTimer(_timer);
        _timer = 0;
    } else if (!_fraction && !_timer) {
        _timer = startTimer(50);
    }
    update();
}

void StripProgressRing::timerEvent(QTimerEvent* event) {
    if (event->timerId() != _timer || !isVisible()) return;
    _spin = (_spin + 24) % 360;
    update();
}

void StripProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 2.5));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    if (_fraction) {
        painter.drawArc(ring, 90 * 16, -int(*_fraction * 360 * 16));
    } else {
        painter.drawArc(ring, -_spin * 16, 90 * 16);
    }
}

}  // namespace vyk
