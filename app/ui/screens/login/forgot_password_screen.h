#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class ProviderContainer;
class V1Button;
class V1TextInput;

/// Asks the server to send instructions for a new password. Opened only by
/// its route; the back ends of this system have no such operation, so it ends
/// with its general failure message.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    ForgotPasswordScreen(ProviderContainer& container, std::function<void(const QString&)> replaceRoute,
                         QWidget* parent = nullptr);

    bool busy() const { return _busy; }
    bool sent() const { return _sent; }
    std::optional<QString> error() const { return _error; }
    V1Button* sendButton() const { return _send; }

    QCoro::Task<void> submit();

private:
    void refresh();

    ProviderContainer& _container;
    std::function<void(const QString&)> _replaceRoute;
    V1TextInput* _accessCode = nullptr;
    V1TextInput* _contact = nullptr;
    QWidget* _form = nullptr;
    QLabel* _sentPanel = nullptr;
    QLabel* _message = nullptr;
    V1Button* _send = nullptr;
    V1Button* _back = nullptr;
    bool _busy = false;
    bool _sent = false;
    std::optional<QString> _error;
};

}  // namespace vyk
