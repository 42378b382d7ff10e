#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "domain/catalog/pos_device.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

class PosTokenGateway;
class SettingsRepository;

enum class PosRegistrationOutcome { registered, unavailable, skipped };

struct PosRegistrationResult {
    PosRegistrationOutcome outcome = PosRegistrationOutcome::skipped;
    std::optional<std::int64_t> token;  ///< only when registered
};

/// A new terminal serial: "razevi-" and 32 lower-case hex digits of 16
/// random bytes from the system's secure source.
QString newPosSerial();
/// The terminal's name from the machine's host name ("Dravel" when unusable).
QString posDeviceNameFrom(const QString& hostName);
/// The terminal type sent at enrolment: "2".
QString posTypeFor();
/// The terminal as sent to the server; creates and stores the serial once.
PosDevice loadPosDevice(SettingsRepository& settings);

/// Enrols the terminal with the server for its POS token.
class PosRegistrar {
public:
    /// Whether the token of an enrolment that ended may still be stored (the
    /// session still has the account and store it was asked for).
    using StillWanted = std::function<bool()>;

    static constexpr std::chrono::seconds kGateLimit{10};

    PosRegistrar(std::shared_ptr<PosTokenGateway> gateway, std::shared_ptr<SettingsRepository> settings, bool enabled,
                 std::function<PosDevice()> loadDevice);

    bool enabled() const { return _enabled; }

    /// Enrols and stores the token; failures propagate. The token is stored
    /// only while `stillWanted` says yes (always, when none is given).
    QCoro::Task<std::int64_t> registerPos(PosIdentity identity, QString userName, StillWanted stillWanted = {});

    /// Enrols waiting at most 10 s. A late token is stored only while
    /// `stillWanted` says yes, and `onLateStored` is then called.
    QCoro::Task<PosRegistrationResult> gate(PosIdentity identity, QString userName, StillWanted stillWanted = {},
                                            std::function<void()> onLateStored = {},
                                            std::chrono::milliseconds limit = kGateLimit);

private:
    std::shared_ptr<PosTokenGateway> _gateway;
    std::shared_ptr<SettingsRepository> _settings;
    bool _enabled;
    std::function<PosDevice()> _loadDevice;
};

}  // namespace vyk
