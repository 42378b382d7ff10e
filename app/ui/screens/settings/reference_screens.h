#pragma once

#include <QWidget>
#include <functional>

#include "application/container/provider_container.h"

class QLabel;

namespace vyk {

class V1Switch;

/// The title bar of the two small settings pages: back button and title.
QWidget* settingsPageHeader(const QString& title, std::function<void()> back, QWidget* parent);

/// "/devices": the peripherals page. The drawer switch writes at once; the
/// printer and customer-display entries open their pages. Escape leaves.
class DeviceSettingsScreen : public QWidget {
    Q_OBJECT
public:
    struct Navigation {
        std::function<void()> leave{};
        /// Pushes a page on top.
        std::function<void(const QString&)> push{};
    };
    DeviceSettingsScreen(ProviderContainer& container, Navigation navigation, QWidget* parent = nullptr);
    V1Switch* drawerSwitch() const { return _drawer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    ProviderContainer& _container;
    Navigation _navigation;
    Subscription _settingsWatch;
    V1Switch* _drawer = nullptr;
};

/// "/hotkeys": the sale screens' keyboard shortcuts, read only. Escape leaves.
class HotkeysScreen : public QWidget {
    Q_OBJECT
public:
    explicit HotkeysScreen(std::function<void()> leave, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> _leave;
};

}  // namespace vyk
