#pragma once

#include <QComboBox>
#include <QList>
#include <QVariant>
#include <functional>

namespace vyk {

/// One entry of a V1Dropdown: its value and its text.
struct V1MenuItem {
    QVariant value;
    QString text;
};

/// The kit's drop-down box. Without a change handler it is disabled. A
/// current value that is none of the items chooses nothing and shows the
/// placeholder text as a hint. Enter and Space are its own: they open its
/// list (Enter in the list picks), never reaching the screen's keys.
class V1Dropdown : public QComboBox {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const QVariant&)>;

    V1Dropdown(const QVariant& current, const QList<V1MenuItem>& items, ChangeHandler onChanged, int height = 32,
               QWidget* parent = nullptr);

    QVariant currentValue() const { return currentData(); }

    /// Items read only when first needed: the menu opens, or the box takes
    /// the focus, a key, a click or the wheel. Until then the box holds the
    /// items it was made with (which include the current one). The current
    /// value is kept.
    void setLateItems(std::function<QList<V1MenuItem>()> items);
    /// Reads the late items now, if any are still waiting.
    void ensureItems();

    void showPopup() override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int indexOfValue(const QVariant& value) const;

    ChangeHandler _onChanged;
    bool _settingOwnFont = false;
    std::function<QList<V1MenuItem>()> _lateItems;
    bool _menuDressed = false;
};

/// Draws the kit's drop-down arrow: a 10 × 5 downward triangle centred in `box`.
void paintComboArrow(class QPainter& painter, const QRectF& box);

}  // namespace vyk
