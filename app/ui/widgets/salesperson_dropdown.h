#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "application/container/provider_container.h"
#include "application/pay/dialogs/salesperson_choices.h"

namespace vyk {

class KitElidedLabel;
class V1Dropdown;

/// The sale's staff picker in the cart: lists the account's staff, shows the
/// recorded salesperson and reports a choice. When the sale has none yet it
/// reports the default (the signed-in user) once, marked as not picked by
/// hand, so the counter operator may still take the sale over at payment.
class SalespersonDropdown : public QWidget {
    Q_OBJECT
public:
    /// `pickedByHand` is true only for a choice in the list.
    using OnChanged = std::function<void(const StaffUser& member, bool pickedByHand)>;

    SalespersonDropdown(SalespersonChoices::Wanted wanted, OnChanged onChanged, QWidget* parent = nullptr);

    /// The sale's recorded seller or the signed-in user changed.
    void setWanted(const SalespersonChoices::Wanted& wanted);
    /// The staff list, in server order.
    void setStaff(std::vector<StaffUser> staff);
    /// Follows the account's staff list (the previous list while it reloads).
    void followStaff(ProviderContainer& container);

    V1Dropdown* dropdown() const { return _dropdown; }
    /// The colour of the text shown without a staff list (light by default, for dark bands).
    void setPlainTextColor(const QColor& color);
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void reportDefault();

    SalespersonChoices::Wanted _wanted;
    std::vector<StaffUser> _staff;
    SalespersonChoices _choices;
    OnChanged _onChanged;
    V1Dropdown* _dropdown = nullptr;
    KitElidedLabel* _plain = nullptr;
    bool _reportQueued = false;
    std::optional<Subscription> _staffSubscription;
};

}  // namespace vyk
