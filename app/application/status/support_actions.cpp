/*
 * Carries out the actions of the support screen: opening the chat, saving a copy of the logs and
 * opening the log folder. The container supplies the launcher, the save-place picker and the
 * sharing step as replaceable functions, and the chat and the log folder go through the same
 * launcher. The three actions are coroutines that catch their failures, log them and return the
 * text to show, or nothing when there is nothing to tell the user. For logs, the bundle is built
 * first, then a place is picked, and then the file is copied there.
 */
#include "application/status/support_actions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "application/container/provider_container.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/log_bundle_provider.h"
#include "application/providers/session_providers.h"
#include "core/app_log.h"
#include "core/app_version.h"
#include "core/build_info.h"
#include "core/log_bundle.h"
#include "core/log_directory.h"
#include "core/web_links.h"
#include "data/remote/api_config.h"
#include "domain/errors/support_chat_unavailable.h"
#include "domain/exception_text.h"
#include "domain/gateway/support_chat_gateway.h"
#include "domain/kept_closure.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

/// The class of a failure without its text: chat errors may carry the token.
QString supportErrorTypeName(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Keeps what stands before the first ": ", so "NetworkError: refused" is logged as
        // "NetworkError".
        return describeError(e).section(QStringLiteral(": "), 0, 0);
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

}  // namespace

const Cell<SupportChatLauncher> supportChatLauncherProvider("supportChatLauncherProvider", [](const Ref&) {
    // True means that the system accepted the request to open the address, not that the page or
    // folder has appeared.
    return SupportChatLauncher([](QUrl address) -> QCoro::Task<bool> { co_return QDesktopServices::openUrl(address); });
});

// With this default answer logShareProvider reports a cancel, and saveLogBundleCopy() is not
// called.
const Cell<LogSaveLocationPicker> logSaveLocationProvider("logSaveLocationProvider", [](const Ref&) {
    return LogSaveLocationPicker(
        [](QString suggestedName) -> QCoro::Task<std::optional<QString>> {
            Q_UNUSED(suggestedName);
            co_return std::nullopt;
        });
});

// The result has three meanings: kLogShareCancelled when no place was chosen, none when the copy
// failed, otherwise the path of the saved file. shareSupportLogs() depends on telling them apart.
const Cell<LogShare> logShareProvider("logShareProvider", [](const Ref& ref) {
    const LogSaveLocationPicker pick = ref.watch(logSaveLocationProvider);
    return LogShare(keepClosureAlive([pick](QString bundlePath) -> QCoro::Task<std::optional<QString>> {
        const std::optional<QString> chosen = co_await pick(QFileInfo(bundlePath).fileName());
        // An empty path is treated like a closed picker, not as a failed save.
        if (!chosen || chosen->isEmpty()) co_return kLogShareCancelled;
        co_return saveLogBundleCopy(bundlePath, *chosen);
    }));
});

// Returns the path really written, which can differ from the chosen one: "logs" becomes
// "logs.zip", while "logs.v2" already has a suffix and stays. The bundle itself is only read, so
// it is still there after a failure.
std::optional<QString> saveLogBundleCopy(const QString& bundlePath, QString target) {
    if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".zip");
    QFile source(bundlePath);
    if (!source.open(QIODevice::ReadOnly)) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("log bundle unreadable"), source.errorString());
        return std::nullopt;
    }
    // Written beside the target and moved into place: a file already there is
    // replaced, and a failed write leaves it as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("log bundle not saved"), out.errorString());
        return std::nullopt;
    }
    // Copies in pieces of at most 1 MiB (1 << 20 bytes), so a large bundle is not held in memory
    // whole.
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // A read error can leave the source short of its end; without this break the loop would go
        // on asking for the same bytes.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) break;
        // A short write only leaves the loop. QSaveFile remembers a write error, and commit() then
        // returns false.
        if (out.write(chunk) != chunk.size()) break;
    }
    // The source is checked first, so that commit() is not reached after a read error and half a
    // bundle never replaces the target.
    if (source.error() != QFileDevice::NoError || !out.commit()) {
        out.cancelWriting();
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("log bundle not saved"), out.errorString());
        return std::nullopt;
    }
    return target;
}

// clang-format off
QString SupportTexts::title() { return pickText(QStringLiteral("Hỗ trợ"), QStringLiteral("Support"), QStringLiteral("Assistance")); }
QString SupportTexts::hotlineLabel() { return pickText(QStringLiteral("Tổng đài hỗ trợ"), QStringLiteral("Support hotline"), QStringLiteral("Numéro d’assistance")); }
QString SupportTexts::copyNumber() { return pickText(QStringLiteral("Chép số"), QStringLiteral("Copy number"), QStringLiteral("Copier le numéro")); }
QString SupportTexts::numberCopied() { return pickText(QStringLiteral("Đã chép số tổng đài"), QStringLiteral("Hotline number copied"), QStringLiteral("Numéro copié")); }
QString SupportTexts::openLogFolder() { return pickText(QStringLiteral("Mở thư mục nhật ký"), QStringLiteral("Open log folder"), QStringLiteral("Ouvrir le dossier des journaux")); }
// The path is appended after the sentence in whichever language is picked, so each translation has
// to end with a colon and a blank, ready for it.
QString SupportTexts::folderNotOpened(const QString& path) {
    return pickText(QStringLiteral("Không mở được thư mục. Nhật ký nằm ở: "), QStringLiteral("Could not open the folder. Logs are in: "),
                    QStringLiteral("Impossible d'ouvrir le dossier. Les journaux se trouvent dans : ")) + path;
}
QString SupportTexts::sendLogs() { return pickText(QStringLiteral("Gửi nhật ký"), QStringLiteral("Send logs"), QStringLiteral("Envoyer les journaux")); }
QString SupportTexts::collecting() { return pickText(QStringLiteral("Đang gom nhật ký…"), QStringLiteral("Collecting logs…"), QStringLiteral("Collecte des journaux…")); }
QString SupportTexts::logSaved(const QString& path) { return pickText(QStringLiteral("Đã lưu tệp nhật ký: "), QStringLiteral("Log file saved: "), QStringLiteral("Fichier journal enregistré : ")) + path; }
// The hotline number follows directly, so each translation ends in a blank and leads up to a
// number to call.
QString SupportTexts::logsNotSent() {
    return pickText(QStringLiteral("Không gửi được nhật ký, vui lòng gọi tổng đài "), QStringLiteral("Could not send logs, please call "),
                    QStringLiteral("Impossible d’envoyer les journaux, appelez le ")) + supportHotline();
}
QString SupportTexts::chat() { return pickText(QStringLiteral("Chat với hỗ trợ"), QStringLiteral("Chat with support"), QStringLiteral("Discuter avec l’assistance")); }
QString SupportTexts::chatUnavailable() {
    return pickText(QStringLiteral("Chat hỗ trợ chưa sẵn sàng, vui lòng gọi tổng đài "), QStringLiteral("Support chat is not available yet, please call "),
                    QStringLiteral("Le chat d’assistance n’est pas encore disponible, veuillez appeler le ")) + supportHotline();
}
// clang-format on

QString supportHotline() {
    return QString::fromUtf8(build_info::supportHotline);
}

// Needs a token that is both present and not empty; a session alone is not enough.
bool supportChatOffered(ProviderContainer& container) {
    const std::optional<QString>& token = container.read(authTokenProvider).state();
    return token && !token->isEmpty();
}

// Returns nothing once the launcher has accepted the address, otherwise the text asking the user
// to call. Steps run in a fixed order: issue a ticket, ask whether its channel is open, build the
// address, launch.
QCoro::Task<std::optional<QString>> openSupportChat(ProviderContainer& container) {
    // Built before the first wait, so the exits below all give the same text, in the language of
    // the moment the chat was asked for.
    const QString unavailable = SupportTexts::chatUnavailable();
    QUrl address;
    SupportChatLauncher launch;
    try {
        const std::optional<Session> session = container.read(sessionProvider).state();
        const std::shared_ptr<SupportChatGateway> gateway = container.read(supportChatGatewayProvider);
        // Taken here together with the session and the gateway, so the container is not used again
        // after the first co_await.
        launch = container.read(supportChatLauncherProvider);
        // Named first: a temporary built inside a co_await call is destroyed twice by GCC 12.
        const QString deviceName = session ? session->deviceName : QString();
        // Without a session both names are empty strings and the ticket is still asked for.
        const QString locationId = session ? session->locationId : QString();
        const SupportChatTicket ticket = co_await gateway->issueToken(deviceName, locationId);
        // The ticket's own key is checked before launching, so a closed channel ends in the
        // hotline text instead of an opened page.
        if (!co_await gateway->isAvailable(ticket.widgetKey)) {
            AppLog::warn(QStringLiteral("ui"), QStringLiteral("support chat channel closed ") + ticket.widgetKey);
            co_return unavailable;
        }
        // The page lives on the chat service the gateway asked.
        const QString base = gateway->chatBaseUrl();
        // An empty base selects the two-argument form, which leaves the choice of service to
        // supportChatUrl().
        const QString url = base.isEmpty() ? supportChatUrl(ticket.token, ticket.widgetKey)
                                           : supportChatUrl(ticket.token, ticket.widgetKey, base);
        address = QUrl(url);
        // The address is built from the token, so the log line stops before the first "#" and
        // leaves out whatever follows it.
        AppLog::info(QStringLiteral("ui"), QStringLiteral("open support chat ") + url.section(QLatin1Char('#'), 0, 0));
    } catch (const SupportChatUnavailable& error) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("support chat unavailable"), error.toString());
        co_return unavailable;
    } catch (...) {
        // A refused channel key, a missing gateway: only the kind is logged.
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("support chat failed"),
                     supportErrorTypeName(std::current_exception()));
        co_return unavailable;
    }
    // A separate try block, so that a failed launch is logged apart from a failed ticket; here too
    // only the kind of error is written.
    try {
        if (!co_await launch(address)) co_return unavailable;
    } catch (...) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("support chat launch failed"),
                     supportErrorTypeName(std::current_exception()));
        co_return unavailable;
    }
    co_return std::nullopt;
}

// Returns nothing only when the user cancelled; a saved file and a failure both give a text.
QCoro::Task<std::optional<QString>> shareSupportLogs(ProviderContainer& container) {
    try {
        const std::optional<Session> session = container.read(sessionProvider).state();
        const ApiConfig config = container.read(apiConfigProvider).state();
        LogBundleInfo info;
        info.version = AppVersion::version();
        info.platform = QStringLiteral("windows");
        // Logs can be sent while signed out; the account, user and location then keep the defaults
        // of LogBundleInfo.
        if (session) {
            info.accountNo = session->accountNo;
            info.userName = session->username;
            info.locationId = session->locationId;
        }
        info.servers = {{QStringLiteral("legacy"), config.legacyBaseUrl},
                        {QStringLiteral("modern"), config.modernBaseUrl},
                        {QStringLiteral("v3"), config.v3BaseUrl}};
        const std::shared_ptr<LogBundle> bundle = container.read(logBundleProvider);
        const LogShare share = container.read(logShareProvider);
        const QString built = co_await bundle->build(info);
        const std::optional<QString> saved = co_await share(built);
        // Must come before the lines below: the cancel mark is a value like a path, and logSaved()
        // would show it as a file name.
        if (saved == kLogShareCancelled) {
            AppLog::info(QStringLiteral("ui"), QStringLiteral("share logs cancelled"));
            co_return std::nullopt;
        }
        if (!saved) co_return SupportTexts::logsNotSent();
        co_return SupportTexts::logSaved(*saved);
    } catch (...) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("share logs failed"), exceptionText(std::current_exception()));
        co_return SupportTexts::logsNotSent();
    }
}

QCoro::Task<std::optional<QString>> openSupportLogFolder(ProviderContainer& container) {
    QString path;
    bool opened = false;
    try {
        path = defaultLogDirectory();
        // Creates missing parents too and succeeds when the folder exists, so the launcher has
        // something to open before the first log is written.
        QDir().mkpath(path);
        const SupportChatLauncher launch = container.read(supportChatLauncherProvider);
        opened = co_await launch(QUrl::fromLocalFile(path));
        if (!opened) AppLog::warn(QStringLiteral("ui"), QStringLiteral("open log folder: launcher refused"));
    } catch (...) {
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("open log folder failed"), exceptionText(std::current_exception()));
    }
    // The path is set early in the try block, so a failure after that still tells the user where
    // the logs are. If it is empty there is no place to name, and the failure is left to the log.
    if (opened || path.isEmpty()) co_return std::nullopt;
    co_return SupportTexts::folderNotOpened(path);
}

}  // namespace vyk
