#include "hardware/runner_channel.h"

#include <atomic>
#include <coroutine>
#include <memory>
#include <optional>

#include "method_channel.h"

namespace vyk {

namespace {

std::atomic<VykMessenger*> currentMessenger{nullptr};

/// Where a reply waits for the coroutine that asked for it; the reply may
/// come before the coroutine suspends (the runner answered at once) or later.
struct PendingReply {
    std::optional<channels::MethodReply> reply;
    std::coroutine_handle<> waiter;
};

/// Holds a plain pointer: the coroutine's own shared pointer keeps the reply
/// alive, and g++ 12 may destroy a temporary awaiter twice, which would drop
/// a shared pointer's count below its owners.
struct ReplyAwaiter {
    PendingReply* pending;

    bool await_ready() const noexcept { return pending->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { pending->waiter = waiter; }
    channels::MethodReply await_resume() { return std::move(*pending->reply); }
};

}  // namespace

void setRunnerMessenger(VykMessenger* messenger) {
    currentMessenger.store(channels::isUsableMessenger(messenger) ? messenger : nullptr);
}

VykMessenger* runnerMessenger() {
    return currentMessenger.load();
}

PlatformChannelError::PlatformChannelError(QString code, QString message, channels::EncodableValue details)
    : std::runtime_error((code + (message.isEmpty() ? QString() : QStringLiteral(": ") + message)).toStdString()),
      _code(std::move(code)),
      _message(std::move(message)),
      _details(std::move(details)) {}

MissingChannelError::MissingChannelError(const QString& channel, const QString& method)
    : std::runtime_error(("no implementation found for method " + method + " on channel " + channel).toStdString()) {}

RunnerChannel::RunnerChannel(QString name, VykMessenger* messenger) : _name(std::move(name)), _messenger(messenger) {}

QCoro::Task<channels::EncodableValue> RunnerChannel::invokeMethod(QString method,
                                                                  channels::EncodableValue arguments) const {
    // Copied before the first suspension: the channel object may be gone later.
    const QString channelName = _name;
    auto pending = std::make_shared<PendingReply>();
    {
        channels::MethodChannel channel(_messenger, channelName.toStdString());
        channel.invokeMethod(method.toStdString(), arguments, [pending](channels::MethodReply reply) {
            pending->reply = std::move(reply);
            if (std::coroutine_handle<> waiter = std::exchange(pending->waiter, {})) waiter.resume();
        });
    }
    channels::MethodReply reply = co_await ReplyAwaiter{pending.get()};

    switch (reply.kind) {
        case channels::MethodReply::Kind::Success:
            co_return std::move(reply.value);
        case channels::MethodReply::Kind::Error:
            throw PlatformChannelError(QString::fromStdString(reply.errorCode),
                                       QString::fromStdString(reply.errorMessage.value_or(std::string())),
                                       std::move(reply.errorDetails));
        case channels::MethodReply::Kind::NotImplemented:
            throw MissingChannelError(channelName, method);
        case channels::MethodReply::Kind::Malformed:
            break;
    }
    throw channels::CodecError("unreadable reply on " + channelName.toStdString() + ": " +
                               reply.errorMessage.value_or(std::string()));
}

}  // namespace vyk
