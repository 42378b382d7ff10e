#include "ui/widgets/salesperson_dropdown.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>

#include "application/catalog_extras/product_units.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_dropdown.h"

namespace vyk {

namespace {
constexpr int kSalespersonHeight = 28;
constexpr int kSalespersonBadge = 22;
}  // namespace

SalespersonDropdown::SalespersonDropdown(SalespersonChoices::Wanted wanted, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _wanted(std::move(wanted)), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("salespersonDropdown"));
    setFixedHeight(kSalespersonHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSalespersonBadge + 6, 0, 0, 0);
    row->setSpacing(0);
    _dropdown = new V1Dropdown(QVariant(), {},
                               [this](const QVariant& value) {
                                   if (const auto member = _choices.pick(value.toString()))
                                       if (_onChanged) _onChanged(*member, true);
                               },
                               kSalespersonHeight, this);
    _dropdown->setFont(kitFont(13));
    row->addWidget(_dropdown);
    _plain = new KitElidedLabel(QString(), kitFont(13), QColor::fromRgba(0xFFEDEDED), this);
    row->addWidget(_plain);
    rebuild();
}

void SalespersonDropdown::setWanted(const SalespersonChoices::Wanted& wanted) {
    _wanted = wanted;
    rebuild();
}

void SalespersonDropdown::setStaff(std::vector<StaffUser> staff) {
    _staff = std::move(staff);
    rebuild();
}

void SalespersonDropdown::followStaff(ProviderContainer& container) {
    auto apply = [this](const AsyncState<std::vector<StaffUser>>& state) {
        if (state.value) setStaff(*state.value);
    };
    _staffSubscription = container.listen(staffUsersProvider, apply, true);
}

void SalespersonDropdown::setPlainTextColor(const QColor& color) {
    _plain->setColor(color);
}

QString SalespersonDropdown::shownText() const {
    return _dropdown->isVisible() || !_plain->isVisible() ? _dropdown->currentText() : _plain->text();
}

QSize SalespersonDropdown::sizeHint() const {
    return QSize(200, kSalespersonHeight);
}

void SalespersonDropdown::rebuild() {
    _choices.rebuild(_wanted, _staff);
    const auto& members = _choices.members();
    const bool listed = !members.empty();
    _dropdown->setVisible(listed);
    _plain->setVisible(!listed);
    if (!listed) {
        _plain->setText(_choices.plainText());
        return;
    }
    {
        const QSignalBlocker quiet(_dropdown);
        _dropdown->clear();
        for (const StaffUser& member : members) _dropdown->addItem(staffPrintName(member), member.userId);
        _dropdown->setCurrentIndex(_choices.selectedIndex());
    }
    // The default goes out after the caller's own update has finished.
    if (!_reportQueued) {
        _reportQueued = true;
        QMetaObject::invokeMethod(this, [this] { reportDefault(); }, Qt::QueuedConnection);
    }
}

void SalespersonDropdown::reportDefault() {
    _reportQueued = false;
    if (const auto member = _choices.takeDefaultReport())
        if (_onChanged) _onChanged(*member, false);
}

void SalespersonDropdown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A badge: a head over shoulders.
    const QRectF badge(2, (height() - kSalespersonBadge) / 2.0, kSalespersonBadge, kSalespersonBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFFBDBDBD));
    painter.drawEllipse(QRectF(badge.center().x() - 4.5, badge.top() + 2, 9, 9));
    painter.drawRoundedRect(QRectF(badge.left() + 3, badge.top() + 12, badge.width() - 6, 9), 4, 4);
}

}  // namespace vyk
