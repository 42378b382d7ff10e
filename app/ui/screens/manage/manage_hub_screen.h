#pragma once

#include <functional>

#include <QWidget>

namespace vyk {

class ProviderContainer;

/// "/manage": one card per data area the signed-in user may manage; a card
/// opens its list. Escape goes back.
class ManageHubScreen : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const QString& route)>;
    ManageHubScreen(ProviderContainer& container, Open open, std::function<void()> back, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _back;
};

}  // namespace vyk
