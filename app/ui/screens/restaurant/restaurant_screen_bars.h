#pragma once

#include <QWidget>
#include <functional>

#include "application/restaurant/restaurant_browse_rules.h"

class QHBoxLayout;
class QLabel;

namespace vyk {

class BrowseIconButton;
class CounterLockBadge;
class ProviderContainer;
class KitElidedLabel;
class V1Button;

/// The restaurant screen's top bar: the four tab buttons, the search box's
/// place (wide layout), the current tab's actions, the wordmark and the gear.
class RestaurantTopBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(RestTab)> selectTab;
        std::function<void(BrowseView)> productView;
        std::function<void(BrowseView)> customerView;
        std::function<void()> addCustomer;
        std::function<void()> gear;
    };
    /// With a container, the orders tab carries the lock mark of
    /// "counter.view_others" (a mark only: the tab still opens).
    RestaurantTopBar(Actions actions, ProviderContainer* container, QWidget* parent = nullptr);

    /// Puts the search box in the bar (wide) or takes it out (narrow).
    void setSearchBox(QWidget* search);
    void apply(RestTab tab, BrowseView productView, BrowseView customerView, bool labels, int height, int iconSide);

    BrowseIconButton* tabButton(RestTab tab) const;
    V1Button* gear() const { return _gear; }
    /// The orders tab's lock mark; none without a container.
    CounterLockBadge* ordersLock() const { return _ordersLock; }
    /// Every control of the bar in Tab order, search box excluded.
    QList<QWidget*> tabButtons() const;
    QList<QWidget*> actionButtons() const;

private:
    Actions _actions;
    QHBoxLayout* _row = nullptr;
    QWidget* _searchHolder = nullptr;
    QList<BrowseIconButton*> _tabs;
    BrowseIconButton* _group = nullptr;
    BrowseIconButton* _list = nullptr;
    BrowseIconButton* _addCustomer = nullptr;
    V1Button* _gear = nullptr;
    CounterLockBadge* _ordersLock = nullptr;
};

/// The bottom bar: lock, minimise and keyboard, the store code, "Join
/// Table" and "Change Table" while serving; "Split bill", "End session" and
/// the quick access at the right.
class RestaurantBottomBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> lock;
        std::function<void()> minimize;
        std::function<void()> join;
        std::function<void()> change;
        std::function<void()> split;
        std::function<void()> endSession;
        std::function<void()> quickAccess;
    };
    /// With a container, "End session" carries the lock mark of
    /// "counter.close_session".
    RestaurantBottomBar(Actions actions, ProviderContainer* container, QWidget* parent = nullptr);

    void apply(const QString& storeCode, bool serving, bool endSessionShown, int height);
    QList<QWidget*> buttons() const;
    V1Button* joinButton() const { return _join; }
    V1Button* changeButton() const { return _change; }
    V1Button* splitButton() const { return _split; }
    V1Button* endSessionButton() const { return _endSession; }

private:
    QWidget* _quickActions = nullptr;
    KitElidedLabel* _storeCode = nullptr;
    V1Button* _join = nullptr;
    V1Button* _change = nullptr;
    V1Button* _split = nullptr;
    V1Button* _endSession = nullptr;
    QWidget* _endSessionSlot = nullptr;  ///< the button, or its lock badge
    BrowseIconButton* _quick = nullptr;
};

}  // namespace vyk
