#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "application/container/provider_container.h"
#include "application/status/banner_texts.h"

namespace vyk {

class SyncStatusStrip;
class StripProgressRing;
class V1Button;

/// The three strips under every page, top to bottom: the update banner, the
/// session-expired banner and the master-data progress banner. Each takes no
/// room while it has nothing to say. Dialogs open over `anchor`'s window.
class StatusBanners : public QWidget {
    Q_OBJECT
public:
    StatusBanners(ProviderContainer& container, QWidget* anchor, QWidget* parent = nullptr);
    ~StatusBanners() override;

    SyncStatusStrip* updateStrip() const { return _update; }
    SyncStatusStrip* sessionStrip() const { return _session; }
    SyncStatusStrip* syncStrip() const { return _sync; }
    /// The strips' buttons in Tab order (for the page's focus chain).
    QList<QWidget*> actions() const;

private:
    void refreshUpdate();
    void refreshSession();
    void refreshSync();

    ProviderContainer& _container;
    QPointer<QWidget> _anchor;
    std::vector<Subscription> _subscriptions;
    SyncStatusStrip* _update = nullptr;
    SyncStatusStrip* _session = nullptr;
    SyncStatusStrip* _sync = nullptr;
    V1Button* _updateButton = nullptr;
    V1Button* _sessionButton = nullptr;
    V1Button* _retryButton = nullptr;
    StripProgressRing* _ring = nullptr;
    SessionRejectedEdge _rejectedEdge;
};

}  // namespace vyk
