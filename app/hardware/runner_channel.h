#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <stdexcept>
#include <string>

#include "encodable_value.h"
#include "vyk_app_abi.h"

namespace vyk {

/// Where the application reaches the runner; set once by the entry point.
/// Null when the application runs without a runner (tests, tools).
void setRunnerMessenger(VykMessenger* messenger);
VykMessenger* runnerMessenger();

/// The runner answered a call with an error.
class PlatformChannelError : public std::runtime_error {
public:
    PlatformChannelError(QString code, QString message, channels::EncodableValue details = {});

    const QString& code() const { return _code; }
    const QString& message() const { return _message; }
    const channels::EncodableValue& details() const { return _details; }

private:
    QString _code;
    QString _message;
    channels::EncodableValue _details;
};

/// The runner does not offer the channel or the method.
class MissingChannelError : public std::runtime_error {
public:
    MissingChannelError(const QString& channel, const QString& method);
};

/// A method channel to the runner ("vyk_pos/…") with the standard method
/// codec, for code that awaits its answers.
class RunnerChannel {
public:
    /// The channel on `messenger`, the runner's by default.
    explicit RunnerChannel(QString name, VykMessenger* messenger = runnerMessenger());

    const QString& name() const { return _name; }

    /// The success value of the call. Throws PlatformChannelError for an
    /// error reply, MissingChannelError when nothing handles the method, and
    /// channels::CodecError for a reply that cannot be read.
    QCoro::Task<channels::EncodableValue> invokeMethod(QString method, channels::EncodableValue arguments = {}) const;

private:
    QString _name;
    VykMessenger* _messenger;
};

}  // namespace vyk
