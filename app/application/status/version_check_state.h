#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "data/update/app_update_state.h"

namespace vyk {

/// The user texts of the version dialog.
struct VersionTexts {
    static QString title();
    static QString buildDateLabel();
    static QString checking();
    static QString upToDate();
    static QString checkFailed();
    static QString checkButton();
};

/// The build date of this application ("dd/MM/yyyy").
QString appBuildDate();

/// The version dialog without its widgets: the manual check and its line.
class VersionCheckState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        /// The update controller's manual check.
        std::function<QCoro::Task<>()> check;
        std::function<AppUpdateState()> state;
    };

    explicit VersionCheckState(Dependencies dependencies, QObject* parent = nullptr);

    bool checking() const { return _checking; }
    /// The line under the build date; empty for none.
    QString statusLine() const;

    /// Runs the manual check: true when it found a release to offer, so the
    /// dialog gives way to the update dialog.
    QCoro::Task<bool> check();

signals:
    void changed();

private:
    Dependencies _deps;
    bool _checking = false;
    bool _checked = false;
    UpdatePhase _phase = UpdatePhase::idle;
};

}  // namespace vyk
