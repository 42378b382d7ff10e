/*
 * Paints a customer's custom-field values on one line and keeps them current. A new document, a
 * new leading text and a notice from any of the three subscriptions all end in refresh(), which
 * reads the sources again and stores the lines that painting and size hints use. When the document
 * changes, watchCustomer() has to run before refresh(), which looks up stored values by the
 * watched id.
 */
#include "ui/widgets/invoice_rules/customer_fields_text.h"

#include <QFontMetrics>
#include <QPainter>

#include "application/container/provider_container.h"
#include "application/invoice_rules/custom_field_texts.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/shell_providers.h"

namespace vyk {

// The closing refresh() hides the widget as long as there are neither values nor a leading text.
CustomerFieldsText::CustomerFieldsText(ProviderContainer& container, Style style, QWidget* parent)
    : QWidget(parent), _container(container), _style(std::move(style)) {
    setObjectName(QStringLiteral("customerFieldsText"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _feature = container.listen(invoiceRulesFeatureProvider, [this](FeatureSwitchNotifier&) { refresh(); });
    _bundle = container.listen(invoiceRuleBundleProvider, [this](InvoiceRuleBundleNotifier&) { refresh(); });
    refresh();
}

void CustomerFieldsText::setDocument(const SaleDocument& document) {
    _document = document;
    // The new document may hold more than the customer's part, so the next showCustomerOf() must
    // not take its shortcut.
    _customerShown.reset();
    watchCustomer();
    refresh();
}

void CustomerFieldsText::showCustomerOf(const SaleDocument& document) {
    if (_customerShown && _customerShown->customerId == document.customerId &&
        _customerShown->isDefaultCustomer == document.isDefaultCustomer &&
        _customerShown->customerFields == document.customerFields)
        return;
    // Only these three members are copied and the rest keep their defaults, so nothing else of the
    // sale can affect the lines.
    SaleDocument customer;
    customer.customerId = document.customerId;
    customer.isDefaultCustomer = document.isDefaultCustomer;
    customer.customerFields = document.customerFields;
    setDocument(customer);
    // Has to come after setDocument(), which clears it.
    _customerShown = std::move(customer);
}

void CustomerFieldsText::setLeadingText(const std::optional<QString>& leading) {
    _leading = leading;
    refresh();
}

void CustomerFieldsText::watchCustomer() {
    const QString id = _document.customerId.trimmed();
    // The same customer keeps the running subscription; ids are compared trimmed, so " 12 " and
    // "12" count as one.
    if (id == _watchedCustomer) return;
    _watchedCustomer = id;
    // The previous customer's subscription is dropped first, so an empty id ends with none.
    _stored = {};
    if (id.isEmpty()) return;
    _stored = _container.listen(customerFieldLinesProvider(id), [this](const AsyncState<QStringList>&) { refresh(); });
}

void CustomerFieldsText::refresh() {
    const bool featureOn = _container.read(invoiceRulesFeatureProvider).state();
    const auto& bundle = _container.read(invoiceRuleBundleProvider).state();
    QStringList stored;
    if (!_watchedCustomer.isEmpty()) {
        const auto& state = _container.read(customerFieldLinesProvider(_watchedCustomer));
        // Values still loading or failed count as none; the subscription calls refresh() again
        // when the state changes.
        if (state.value && !state.hasError()) stored = *state.value;
    }
    _lines = customerFieldsLines(featureOn, bundle, _document, stored);
    setToolTip(_lines.join(QLatin1Char('\n')));
    // An empty leading string still counts as set and keeps the widget visible.
    setVisible(!_lines.isEmpty() || _leading.has_value());
    // The size hint follows the text, so the layout must ask again; update() repaints even if the
    // size stays the same.
    updateGeometry();
    update();
}

// Leading "An" with the values A1 and B2 gives "An  A1 · B2".
QString CustomerFieldsText::fullText() const {
    const QString values = _lines.join(QStringLiteral(" · "));
    if (!_leading) return values;
    return values.isEmpty() ? *_leading : *_leading + QStringLiteral("  ") + values;
}

QSize CustomerFieldsText::sizeHint() const {
    const QFontMetrics metrics(_leading ? _style.leadingFont : _style.valuesFont);
    return {metrics.horizontalAdvance(fullText()) + 2, metrics.height() + 2};
}

QSize CustomerFieldsText::minimumSizeHint() const {
    // Zero width lets the layout squeeze the line as far as it needs; paintEvent() then cuts the
    // text.
    return {0, sizeHint().height()};
}

void CustomerFieldsText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect().adjusted(0, 1, 0, -1);
    int x = 0;
    if (_leading) {
        const QFontMetrics metrics(_style.leadingFont);
        const QString lead = _lines.isEmpty() ? *_leading : *_leading + QStringLiteral("  ");
        const QString shown = metrics.elidedText(lead, Qt::ElideRight, box.width());
        painter.setFont(_style.leadingFont);
        painter.setPen(_style.leadingColor);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
        // The values start where the leading text and its two spaces end.
        x = metrics.horizontalAdvance(shown);
        // A cut leading text has used up the whole width, so no values follow.
        if (shown != lead) return;
    }
    if (_lines.isEmpty() || x >= box.width()) return;
    const QFontMetrics metrics(_style.valuesFont);
    painter.setFont(_style.valuesFont);
    painter.setPen(_style.valuesColor);
    const QRect rest = box.adjusted(x, 0, 0, 0);
    painter.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(_lines.join(QStringLiteral(" · ")), Qt::ElideRight, rest.width()));
}

}  // namespace vyk
