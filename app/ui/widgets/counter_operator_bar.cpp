#include "ui/widgets/counter_operator_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include "application/container/provider_container.h"
#include "application/counter/counter_lock_texts.h"
#include "application/providers/counter_providers.h"
#include "application/providers/session_providers.h"
#include "core/counter/counter_role_label.h"
#include "ui/screens/counter/counter_lock_screen.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

/// A small head-and-shoulders figure.
class CounterPersonIcon : public QWidget {
public:
    explicit CounterPersonIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0xD0, 0xD0));
        p.drawEllipse(QRectF(6, 2, 8, 8));
        p.drawRoundedRect(QRectF(3, 11, 14, 8), 4, 4);
    }
};

}  // namespace

CounterOperatorBar::CounterOperatorBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("counter-operator-bar"));
    setFixedHeight(36);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 8, 2);
    row->setSpacing(8);
    row->addWidget(new CounterPersonIcon(this));
    _name = new KitElidedLabel(QString(), kitFont(14, QFont::DemiBold), Qt::white, this);
    _name->setObjectName(QStringLiteral("counter-operator-name"));
    row->addWidget(_name, 0);
    _roles = new KitElidedLabel(QString(), kitFont(13), QColor(0xB0, 0xB0, 0xB0), this);
    _roles->setObjectName(QStringLiteral("counter-operator-roles"));
    row->addWidget(_roles, 0);
    row->addStretch(1);
    QPointer<CounterOperatorBar> self(this);
    ProviderContainer* c = &container;
    V1ButtonStyle style;
    style.height = 30;
    style.fontSize = 13;
    _switch = new V1Button(
        counter_text::switchPersonButton(),
        [self, c] {
            if (!self) return;
            QWidget* after = QApplication::focusWidget() == self->_switch ? self->_focusAfterSwitch.data() : nullptr;
            showCounterLockScreen(self, *c, after);
        },
        style, this);
    _switch->setObjectName(QStringLiteral("counter-switch-button"));
    // A click leaves the focus in the sale screen's field, where the lock
    // gives it back; Tab still reaches the button.
    _switch->setFocusPolicy(Qt::TabFocus);
    row->addWidget(_switch);
    auto changed = [this](const auto&) { refresh(); };
    _mode = container.listen(counterModeProvider, changed);
    _operator = container.listen(counterOperatorNotifierProvider, changed);
    refresh();
}

void CounterOperatorBar::refresh() {
    const bool counterMode = _container.read(counterModeProvider);
    setVisible(counterMode);
    if (!counterMode) return;
    const auto& op = _container.read(counterOperatorNotifierProvider).state();
    _name->setText(op ? op->displayName() : QStringLiteral("—"));
    const QString roles = op ? ::vyk::roleLabel(op->permissions()) : QString();
    _roles->setText(roles);
    _roles->setVisible(!roles.isEmpty());
}

void CounterOperatorBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x1C, 0x1C, 0x1C));
    p.setPen(QColor(0x36, 0x36, 0x36));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

}  // namespace vyk
