#pragma once

#include <QString>
#include <optional>

#include "domain/gateway/sync_progress.h"

namespace vyk {

/// The user texts of the session-expired banner and its dialog.
struct SessionBannerTexts {
    static QString strip();
    static QString signInAgain();
    static QString dialogTitle();
    static QString dialogParagraph1();
    static QString dialogParagraph2();
    static QString later();
    /// Asked before signing in again while the cart holds unpaid lines.
    static QString cartWarning();
};

/// The session strip shows while signed in and the server refuses the token.
bool sessionBannerShown(bool signedIn, bool rejected);

/// Opens the explaining dialog once per refusal: when the flag turns on
/// while signed in; not again while it stays on.
class SessionRejectedEdge {
public:
    bool shouldOpenDialog(bool rejected, bool signedIn);

private:
    bool _was = false;
};

/// The progress text of a master-data download.
QString syncProgressLabel(const SyncProgress& progress);

/// What the sync progress strip shows.
struct SyncBannerContent {
    bool shown = false;
    bool failed = false;  ///< error colours, "Retry", no indicator
    QString text;
    std::optional<double> fraction;
    QString retryLabel;
};
SyncBannerContent syncBannerContent(const SyncProgress& progress);

}  // namespace vyk
