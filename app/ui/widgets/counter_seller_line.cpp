#include "ui/widgets/counter_seller_line.h"

#include <QHBoxLayout>

#include "application/container/provider_container.h"
#include "application/counter/counter_lock_texts.h"
#include "application/providers/cart_providers.h"
#include "application/providers/session_providers.h"
#include "core/current_sale.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

CounterSellerLine::CounterSellerLine(ProviderContainer& container, std::optional<QMargins> padding,
                                     std::optional<QString> sellerName, QColor color, QWidget* parent)
    : QWidget(parent), _container(container), _seller(std::move(sellerName)) {
    setObjectName(QStringLiteral("counter-seller-line"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding.value_or(QMargins()));
    _label = new KitElidedLabel(QString(), kitFont(13), color, this);
    row->addWidget(_label);
    _mode = container.listen(counterModeProvider, [this](const auto&) { refresh(); });
    _sale = container.listen(currentSaleProvider, [this](const auto&) {
        // Cart changes come often: only the seller's name matters here.
        if (!_seller) refresh();
    });
    refresh();
}

bool CounterSellerLine::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        _modeShown.reset();
        refresh();
    }
    return handled;
}

QString CounterSellerLine::text() const { return _label->text(); }

void CounterSellerLine::setSellerName(std::optional<QString> name) {
    _seller = std::move(name);
    refresh();
}

void CounterSellerLine::refresh() {
    const bool counterMode = _container.read(counterModeProvider);
    // Shown while it has no parent yet, the line would open as a window of
    // its own and take the activation, and with it the keys, from the
    // application's window: it shows or hides itself once it has a parent.
    if (_modeShown != counterMode && !isWindow()) {
        _modeShown = counterMode;
        setVisible(counterMode);
    }
    if (!counterMode) return;
    const QString name =
        _seller ? *_seller : _container.read(currentSaleProvider).state().invoiceFullName.value_or(QString());
    const QString line = counter_text::sellerOnInvoice() + name;
    // Same text: leave the label alone so nothing is laid out again.
    if (line != _label->text()) _label->setText(line);
}

}  // namespace vyk
