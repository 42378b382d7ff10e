#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "domain/observable.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class ProviderContainer;

/// One line beside the sale's customer: an optional leading text (the
/// customer's name, say) and the customer's custom-field values, cut with an
/// ellipsis; the tooltip lists every value. Follows the feature switch, the
/// rule bundle and the customer's stored values.
class CustomerFieldsText : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QFont valuesFont;
        QColor valuesColor = QColor(0xAD, 0xAD, 0xAD);
        QFont leadingFont;
        QColor leadingColor = Qt::white;
    };

    CustomerFieldsText(ProviderContainer& container, Style style, QWidget* parent = nullptr);

    void setDocument(const SaleDocument& document);
    /// Shows only the customer's part of `document`, and leaves the text
    /// alone while that part stays the same (a sale changes far more often).
    void showCustomerOf(const SaleDocument& document);
    void setLeadingText(const std::optional<QString>& leading);
    /// The values shown (empty when only the leading text shows).
    const QStringList& lines() const { return _lines; }
    /// The whole text as drawn before cutting.
    QString fullText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void watchCustomer();
    void refresh();

    ProviderContainer& _container;
    Style _style;
    SaleDocument _document;
    std::optional<SaleDocument> _customerShown;  ///< the customer part last shown
    std::optional<QString> _leading;
    QString _watchedCustomer;
    QStringList _lines;
    Subscription _feature;
    Subscription _bundle;
    Subscription _stored;
};

}  // namespace vyk
