#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "ui/widgets/tab_round.h"

namespace vyk {

class ProviderContainer;

/// "/manage": one card per data area the signed-in user may manage; a card
/// opens its list. Escape goes back.
class ManageHubScreen : public TabRoundPage {
    Q_OBJECT
public:
    using Open = std::function<void(const QString& route)>;
    ManageHubScreen(ProviderContainer& container, Open open, std::function<void()> back, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// The first card takes the focus when the hub first shows, so Enter
    /// opens it instead of leaving through the back button.
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> _back;
    QPointer<QWidget> _firstCard;
    bool _focusedOnce = false;
};

}  // namespace vyk
