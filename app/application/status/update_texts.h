#pragma once

#include <QString>
#include <optional>

#include "data/update/app_update_state.h"

namespace vyk {

/// The user texts of the update banner and dialog.
struct UpdateTexts {
    static QString bannerButton();
    static QString dialogTitle();
    static QString releaseLine(const QString& display);
    static QString installedLine(const QString& display);
    static QString requiredNote();
    static QString installerNote();
    static QString downloadLine(qint64 received, qint64 total);
    static QString cancel();
    static QString verifying();
    static QString launching();
    static QString retry();
    static QString later();
    static QString updateNow();
    static QString openStore();
    static QString cartWarning();
};

/// The cashier's text of an update failure ("" detail when none).
QString updateErrorText(UpdateError error, const std::optional<QString>& detail);
/// A byte count in MB with exactly one decimal ("1.0" for 1048576).
QString updateMegabytes(qint64 bytes);

/// The state names a release to offer now: available and not snoozed, or required.
bool updateWorthOffering(const AppUpdateState& state);

/// The banner under every page: shown only while signed in with a release to offer.
struct UpdateBannerContent {
    bool shown = false;
    bool required = false;  ///< error colours
    QString text;
};
UpdateBannerContent updateBannerContent(const AppUpdateState& state, bool signedIn);

/// The dialog cannot be dismissed: nobody signed in and the release required.
bool updateDialogBlocking(const AppUpdateState& state, bool signedIn);

/// What the update dialog shows for a state.
struct UpdateDialogContent {
    enum class Extra { none, progress, verifying, launching, error };

    std::optional<QString> releaseLine;
    std::optional<QString> installedLine;
    std::optional<QString> notes;
    std::optional<QString> requiredNote;   ///< red
    std::optional<QString> installerNote;  ///< small grey
    Extra extra = Extra::none;
    std::optional<double> progress;  ///< none: a moving bar
    QString extraText;
    bool cancel = false;
    bool retry = false;
    bool primary = false;
    bool later = false;
    QString primaryLabel;
    /// The primary action downloads an installer (else it opens the store page).
    bool installs = false;
};
UpdateDialogContent updateDialogContent(const AppUpdateState& state, const QString& installedDisplay);

/// The sign-in screen's memory of the update it offered: each release once,
/// and once more when it turns required.
class UpdatePromptMemory {
public:
    /// True when the dialog should open for this state (and remembers it).
    bool shouldPrompt(const AppUpdateState& state);

private:
    std::optional<qint64> _promptedBuild;
    bool _promptedRequired = false;
};

/// The sign-in screen's line while an update is required.
struct SignInUpdateTexts {
    static QString requiredLine();
    static QString updateNow();
};

}  // namespace vyk
