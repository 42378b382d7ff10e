/*
 * Drives the version dialog's manual update check and the single status line that reports it.
 * check() awaits the injected check, then reads the injected state and keeps its phase, from which
 * statusLine() picks the text. The changed signal is emitted when a check starts and when it ends,
 * so a view can read the line again.
 */
#include "application/status/version_check_state.h"

#include <QPointer>

#include "application/status/update_texts.h"
#include "core/app_log.h"
#include "core/build_info.h"
#include "domain/exception_text.h"
#include "l10n/app_localizations.h"

namespace vyk {

// clang-format off
QString VersionTexts::title() { return pickText(QStringLiteral("Phiên bản"), QStringLiteral("Version"), QStringLiteral("Version")); }
QString VersionTexts::buildDateLabel() { return pickText(QStringLiteral("Ngày build"), QStringLiteral("Build date"), QStringLiteral("Date de build")); }
QString VersionTexts::checking() { return pickText(QStringLiteral("Đang kiểm tra…"), QStringLiteral("Checking…"), QStringLiteral("Vérification…")); }
QString VersionTexts::upToDate() { return pickText(QStringLiteral("Đã là bản mới nhất"), QStringLiteral("You're up to date"), QStringLiteral("Vous avez la dernière version")); }
QString VersionTexts::checkFailed() {
    return pickText(QStringLiteral("Không kiểm tra được (mất mạng hoặc máy chủ chưa hỗ trợ)"), QStringLiteral("Could not check (offline or server not supported)"),
                    QStringLiteral("Vérification impossible (hors ligne ou serveur non pris en charge)"));
}
QString VersionTexts::checkButton() { return pickText(QStringLiteral("Kiểm tra cập nhật"), QStringLiteral("Check for updates"), QStringLiteral("Rechercher des mises à jour")); }
// clang-format on

QString appBuildDate() {
    return QString::fromUtf8(build_info::buildDate);
}

VersionCheckState::VersionCheckState(Dependencies dependencies, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)) {}

QString VersionCheckState::statusLine() const {
    // A running check hides the previous outcome. Before the first check has ended the line is
    // empty.
    if (_checking) return VersionTexts::checking();
    if (!_checked) return QString();
    if (_phase == UpdatePhase::upToDate) return VersionTexts::upToDate();
    if (_phase == UpdatePhase::failed) return VersionTexts::checkFailed();
    // An available or required release has no line here, because check() returns true for it when
    // it is worth offering.
    return QString();
}

QCoro::Task<bool> VersionCheckState::check() {
    if (_checking) co_return false;
    QPointer<VersionCheckState> self(this);
    _checking = true;
    _checked = false;
    emit changed();
    try {
        co_await _deps.check();
    } catch (...) {
        // The exception stops here so that the flow still reaches the code that clears _checking;
        // otherwise later checks would be refused. The line shown then depends on the phase read
        // below. No member is touched before the self test.
        AppLog::warn(QStringLiteral("ui"), QStringLiteral("update check failed"), exceptionText(std::current_exception()));
    }
    // Closed while checking: the check finished on its own, nothing is shown.
    if (!self) co_return false;
    // One snapshot serves both the stored phase and the return value, so the two cannot disagree.
    const AppUpdateState state = _deps.state();
    _phase = state.phase;
    _checking = false;
    _checked = true;
    // The flags are updated first, so a slot that calls statusLine() sees the finished check.
    emit changed();
    co_return updateWorthOffering(state);
}

}  // namespace vyk
