#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

/// The order panel's header text: the table name with its status dot on the
/// first line, the time, guests and code on the second. A tap (or
/// Enter/Space) opens the ticket; inert without an order.
class OrderPanelHeaderText : public KitAbstractButton {
    Q_OBJECT
public:
    explicit OrderPanelHeaderText(bool compact, QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& subtitle, std::optional<QColor> dot, const QString& dotLabel);
    const QString& title() const { return _title; }
    const QString& subtitle() const { return _subtitle; }
    bool hasDot() const { return _dot.has_value(); }
    void setCompact(bool compact) {
        _compact = compact;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _compact;
    QString _title;
    QString _subtitle;
    std::optional<QColor> _dot;
    QString _dotLabel;
};

/// A square icon button of the panel's dark header (the guests button).
class OrderPanelIconButton : public KitAbstractButton {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&, const QColor&)>;
    OrderPanelIconButton(Painter icon, const QString& tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter _icon;
};

/// The customer chip: the shown name in bold, the points in a smaller brown
/// type, then "Change"; a tap chooses another customer.
class OrderPanelCustomerChip : public KitAbstractButton {
    Q_OBJECT
public:
    explicit OrderPanelCustomerChip(QWidget* parent = nullptr);
    void setContent(const QString& name, const QString& points);
    const QString& name() const { return _name; }
    const QString& points() const { return _points; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    QString _points;
    QString _select;  ///< the tooltip's "Select customer", in the language it was set in
};

/// Draws a group of two people (the guests icon).
void paintOrderPanelGuestsIcon(QPainter& painter, const QRectF& box, const QColor& color);

}  // namespace vyk
