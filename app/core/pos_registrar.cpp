/*
 * Gives this terminal a lasting serial and exchanges it with the server for a numeric token kept
 * in the settings. loadPosDevice() describes the terminal, registerPos() sends that description
 * and stores the token, and gate() wraps the call in a time limit so that sign-in need not wait
 * for a slow server. A request that outlasts the limit goes on, and a shared flag makes it check
 * whether its result is still wanted before storing it.
 */
#include "core/pos_registrar.h"

#include <QHostInfo>
#include <QRandomGenerator>
#include <exception>

#include "core/app_log.h"
#include "core/error_handling.h"
#include "domain/gateway/pos_token_gateway.h"
#include "domain/repository/settings_repository.h"
#include "domain/wait_at_most.h"

namespace vyk {
namespace {

const QString kSerialKey = QStringLiteral("pos.serial");
const QString kTokenKey = QStringLiteral("pos.token");
const QString kRegisteredKey = QStringLiteral("pos.registered");

// Missing text and text that is not a whole number both give none, so a damaged setting is treated
// as if no token were stored.
std::optional<std::int64_t> readInteger(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

QString newPosSerial() {
    // Sixteen random bytes, filled as four 32-bit words, become 32 hex digits after the prefix.
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QStringLiteral("razevi-") + QString::fromLatin1(bytes.toHex());
}

QString posDeviceNameFrom(const QString& hostName) {
    QString name = hostName.trimmed();
    // Drops the six characters of ".local" first, so "Till.local" becomes "Till" and
    // "localhost.local" still ends in the fallback name.
    if (name.toLower().endsWith(QLatin1String(".local"))) name.chop(6);
    if (!name.isEmpty() && name.toLower() != QLatin1String("localhost")) return name.left(250);
    return QStringLiteral("Dravel");
}

QString posTypeFor() {
    return QStringLiteral("2");
}

// The serial is written on first use and read back afterwards; clearing the setting would make
// this terminal appear as a new one.
PosDevice loadPosDevice(SettingsRepository& settings) {
    QString serial = settings.get(kSerialKey).value_or(QString()).trimmed();
    if (serial.isEmpty()) {
        serial = newPosSerial();
        settings.set(kSerialKey, serial);
        AppLog::info(QStringLiteral("auth"), QStringLiteral("pos serial created"));
    }
    QString host = QHostInfo::localHostName();
    if (host.isNull()) {
        AppLog::warn(QStringLiteral("auth"), QStringLiteral("pos hostname unavailable"),
                     QStringLiteral("no host name"));
        host = QString();
    }
    return PosDevice{serial, posDeviceNameFrom(host), posTypeFor()};
}

PosRegistrar::PosRegistrar(std::shared_ptr<PosTokenGateway> gateway, std::shared_ptr<SettingsRepository> settings,
                           bool enabled, std::function<PosDevice()> loadDevice)
    : _gateway(std::move(gateway)),
      _settings(std::move(settings)),
      _enabled(enabled),
      _loadDevice(std::move(loadDevice)) {}

// Settings and device are read before the first suspension, and after it only locals and
// parameters are used, so the registrar itself may be gone by the time the answer comes.
QCoro::Task<std::int64_t> PosRegistrar::registerPos(PosIdentity identity, QString userName, StillWanted stillWanted) {
    // Held for the whole enrolment: the registrar may be rebuilt meanwhile.
    auto gateway = _gateway;
    auto settings = _settings;
    const auto cached = readInteger(settings->get(kTokenKey));
    const bool registered = settings->get(kRegisteredKey) == QStringLiteral("1");
    const PosDevice device = _loadDevice();
    // Named first: a temporary built inside a co_await call is destroyed twice by GCC 12.
    const auto known = registered ? std::nullopt : cached;
    // The stored token is sent only until a registration has succeeded; from then on the request
    // goes without one.
    std::int64_t token = co_await gateway->registerPos(identity, device, known, userName);
    if (token < 1) token = 1;
    // Without a stillWanted function the token is stored unconditionally. When it is refused, the
    // token is still returned but neither setting changes.
    if (stillWanted && !stillWanted()) {
        AppLog::info(QStringLiteral("auth"), QStringLiteral("pos token arrived for another session, not stored"));
        co_return token;
    }
    // An empty cached value differs from any number, so a first token is always written.
    if (token != cached) {
        AppLog::info(QStringLiteral("auth"), QStringLiteral("pos token %1 -> %2")
                                                 .arg(cached ? QString::number(*cached) : QStringLiteral("-"))
                                                 .arg(token));
        settings->set(kTokenKey, QString::number(token));
    }
    // Set after the token: if the run stops between the two writes, the next one still counts as
    // unregistered and sends the stored token along.
    if (!registered) settings->set(kRegisteredKey, QStringLiteral("1"));
    co_return token;
}

QCoro::Task<PosRegistrationResult> PosRegistrar::gate(PosIdentity identity, QString userName, StillWanted stillWanted,
                                                      std::function<void()> onLateStored,
                                                      std::chrono::milliseconds limit) {
    if (!_enabled) co_return PosRegistrationResult{PosRegistrationOutcome::skipped, std::nullopt};
    // Shared because the enrolment may go on after this coroutine has returned and its locals are
    // gone.
    auto late = std::make_shared<bool>(false);
    // Once the wait gave up, a token that still arrives is stored only for the
    // same account and store, and its readers are then told.
    auto enrolment = [](PosRegistrar* self, PosIdentity identity, QString userName, StillWanted stillWanted,
                        std::function<void()> onLateStored, std::shared_ptr<bool> late) -> QCoro::Task<std::int64_t> {
        // The lambda captures nothing and takes all it needs as parameters, which live in the
        // coroutine's frame; captures would vanish with the lambda object. stored lives in that
        // frame too, so check may refer to it while registerPos() runs.
        bool stored = false;
        StillWanted check = [&stored, late, stillWanted] {
            // Within the limit the token is accepted without asking stillWanted; the question
            // matters only once late is set.
            const bool wanted = !*late || !stillWanted || stillWanted();
            stored = wanted;
            return wanted;
        };
        const std::int64_t token = co_await self->registerPos(identity, userName, check);
        // A token in time is reported through the result instead, so the callback runs only for a
        // late one that was accepted.
        if (*late && stored && onLateStored) onLateStored();
        co_return token;
    };
    try {
        auto token =
            co_await waitAtMost(limit, enrolment(this, identity, userName, stillWanted, std::move(onLateStored), late));
        if (token) co_return PosRegistrationResult{PosRegistrationOutcome::registered, *token};
        *late = true;
        AppLog::warn(QStringLiteral("auth"), QStringLiteral("pos register unavailable, keep cached token"),
                     QStringLiteral("timed out"));
    } catch (...) {
        AppLog::warn(QStringLiteral("auth"), QStringLiteral("pos register unavailable, keep cached token"),
                     exceptionText(std::current_exception()));
    }
    // Timeout and failure end alike, and neither clears the token already in the settings.
    co_return PosRegistrationResult{PosRegistrationOutcome::unavailable, std::nullopt};
}

}  // namespace vyk
