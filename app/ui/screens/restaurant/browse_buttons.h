#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

/// A pill of a strip (areas, menu tabs, breadcrumbs, status chips): a label,
/// an optional count after it and an optional dot before it; the selected
/// pill is lit with its label in the selected colour.
class BrowsePillButton : public KitAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QColor selectedText = Qt::white;
        int radius = 16;
        int height = 36;
        int minWidth = 0;
        std::optional<QColor> dot{};
    };
    BrowsePillButton(Look look, QWidget* parent = nullptr);

    void set(const QString& label, bool selected, std::optional<int> count);
    bool selected() const { return _selected; }
    QString label() const { return _label; }
    std::optional<int> count() const { return _count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look _look;
    QString _label;
    bool _selected = false;
    std::optional<int> _count;
};

/// A square button with a kit icon and a tooltip; an active one has a
/// yellow frame and a yellow icon. With a label it shows the label after
/// the icon (the tab buttons of a wide screen).
class BrowseIconButton : public KitAbstractButton {
    Q_OBJECT
public:
    BrowseIconButton(const QString& iconAsset, const QString& toolTip, int side, QWidget* parent = nullptr);

    void setActive(bool active);
    bool active() const { return _active; }
    /// "" hides the label.
    void setLabel(const QString& label);
    void setIconSide(int side);
    void setIconAsset(const QString& asset);
    void setTip(const QString& toolTip);
    /// Tab buttons are lit when current instead of framed.
    void setTabLook(bool tabLook) { _tabLook = tabLook; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    QString _label;
    int _side;
    int _iconSide = 24;
    bool _active = false;
    bool _tabLook = false;
};

}  // namespace vyk
