#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "application/container/provider_container.h"
#include "application/providers/pending_sync_provider.h"
#include "data/sync/sync_push_result.h"

namespace vyk {

/// The pending-uploads screen without its widgets: follows the unsent list
/// and runs "Sync now" (one push at a time, whatever it ends in).
class PendingUploadsState : public QObject {
    Q_OBJECT
public:
    enum class View { loading, error, empty, rows };

    /// `push` replaces the engine's full push (tests); by default the upload
    /// engine's pushPending with every failed row retried and all passes run.
    explicit PendingUploadsState(ProviderContainer& container,
                                 std::function<QCoro::Task<SyncPushResult>()> push = {}, QObject* parent = nullptr);
    ~PendingUploadsState() override;

    View view() const;
    /// The list last read (empty until one arrives).
    const PendingSyncList& list() const { return _list; }
    /// "Error: " and the load error, while view() is error.
    QString errorText() const;
    bool running() const { return _running; }

    /// Pushes the queue and reloads the list; gives the snack bar's text, or
    /// "" when a push was already running. Running is cleared however the
    /// push ends, so the button never stays disabled.
    QCoro::Task<QString> syncNow();

signals:
    void listChanged();
    void runningChanged(bool running);

private:
    void readList();
    void setRunning(bool running);

    ProviderContainer& _container;
    std::function<QCoro::Task<SyncPushResult>()> _push;
    Subscription _subscription;
    PendingSyncList _list;
    bool _loading = true;
    QString _error;
    bool _running = false;
};

}  // namespace vyk
