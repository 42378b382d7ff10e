#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "application/container/cell.h"

namespace vyk {

class ProviderContainer;

/// Opens an address (the browser for web pages, the file manager for a
/// folder); true when it was opened.
using SupportChatLauncher = std::function<QCoro::Task<bool>(QUrl)>;
extern const Cell<SupportChatLauncher> supportChatLauncherProvider;

/// Asks where to save the log bundle, suggesting a file name: the chosen
/// path, or none when the cashier cancelled. The root binds the platform's
/// save-file dialog; without it nothing is chosen.
using LogSaveLocationPicker = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;
extern const Cell<LogSaveLocationPicker> logSaveLocationProvider;

/// The bundle handed over: the path it was saved to, kLogShareCancelled, or
/// none when it could not be saved.
using LogShare = std::function<QCoro::Task<std::optional<QString>>(QString bundlePath)>;
extern const Cell<LogShare> logShareProvider;
inline const QString kLogShareCancelled = QStringLiteral("<cancelled>");

/// Copies the bundle to `target` (".zip" appended when the name has no
/// extension) through a temporary file, replacing a file already there: the
/// saved path, or none when reading or writing failed.
std::optional<QString> saveLogBundleCopy(const QString& bundlePath, QString target);

/// The user texts of the support dialog.
struct SupportTexts {
    static QString title();
    static QString hotlineLabel();
    static QString copyNumber();
    static QString numberCopied();
    static QString openLogFolder();
    static QString folderNotOpened(const QString& path);
    static QString sendLogs();
    static QString collecting();
    static QString logSaved(const QString& path);
    static QString logsNotSent();
    static QString chat();
    static QString chatUnavailable();
};

/// The support telephone number of this build.
QString supportHotline();

/// Chat is offered while a bearer token of the current web API is held.
bool supportChatOffered(ProviderContainer& container);

/// The chat flow: a ticket, the staffed check, the page opened on the chat
/// service. Every failure ends in the unavailable text (returned for a snack
/// bar); none when the page opened. Never throws; the token never reaches the log.
QCoro::Task<std::optional<QString>> openSupportChat(ProviderContainer& container);

/// Builds the log bundle and hands it to the share function: the text to
/// show, or none (cancelled).
QCoro::Task<std::optional<QString>> shareSupportLogs(ProviderContainer& container);

/// Opens the log folder (creating it): the text to show when it did not open.
QCoro::Task<std::optional<QString>> openSupportLogFolder(ProviderContainer& container);

}  // namespace vyk
