/*
 * Follows the provider of unsent documents and runs the manual upload. Provider changes go through
 * readList() into the cached list, error and loading flag, from which view() picks what to show.
 * syncNow() pushes, invalidates the provider so that the list is loaded again, and words the
 * outcome.
 */
#include "application/status/pending_uploads_state.h"

#include <QPointer>

#include "application/providers/sync_providers.h"
#include "application/status/pending_uploads_texts.h"
#include "core/app_log.h"
#include "domain/exception_text.h"
#include "data/sync/sync_engine.h"

namespace vyk {

PendingUploadsState::PendingUploadsState(ProviderContainer& container,
                                         std::function<QCoro::Task<SyncPushResult>()> push, QObject* parent)
    : QObject(parent), _container(container), _push(std::move(push)) {
    if (!_push) {
        _push = [&container]() -> QCoro::Task<SyncPushResult> {
            const std::shared_ptr<SyncEngine> engine = container.read(syncEngineProvider);
            // Thrown inside the coroutine, so it surfaces at the co_await in syncNow() and becomes
            // an error text there.
            if (!engine) throw std::runtime_error("the upload queue is not available");
            co_return co_await engine->pushPending(true, true);
        };
    }
    _subscription = _container.listen(pendingSyncProvider, [this](const auto&) { readList(); }, true);
}

PendingUploadsState::~PendingUploadsState() = default;

void PendingUploadsState::readList() {
    const AsyncState<PendingSyncList>& state = _container.read(pendingSyncProvider);
    // A reload that still has a value does not count as loading, so the rows stay on screen.
    _loading = state.isLoading && !state.hasValue();
    _error.clear();
    if (state.hasError()) _error = exceptionText(state.error);
    // Without a value the previous list is kept.
    if (state.value) _list = *state.value;
    emit listChanged();
}

PendingUploadsState::View PendingUploadsState::view() const {
    // An error wins over rows that are still cached.
    if (!_error.isEmpty()) return View::error;
    if (_loading) return View::loading;
    return _list.empty() ? View::empty : View::rows;
}

QString PendingUploadsState::errorText() const {
    return PendingUploadsTexts::errorPrefix() + _error;
}

void PendingUploadsState::setRunning(bool running) {
    if (_running == running) return;
    _running = running;
    emit runningChanged(running);
}

QCoro::Task<QString> PendingUploadsState::syncNow() {
    if (_running) co_return QString();
    setRunning(true);
    // The screen may be destroyed while the push is awaited, so self must be checked before any
    // member is touched again.
    QPointer<PendingUploadsState> self(this);
    SyncPushResult result;
    try {
        result = co_await _push();
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        AppLog::warn(QStringLiteral("sync"), QStringLiteral("sync now failed"), text);
        if (!self) co_return QString();
        setRunning(false);
        _container.invalidate(pendingSyncProvider);
        co_return syncNowErrorText(text);
    }
    if (!self) co_return QString();
    _container.invalidate(pendingSyncProvider);
    // Cleared before the reload is awaited, so a slow list does not keep the button disabled.
    setRunning(false);
    QStringList names;
    try {
        names = pendingHeldNames(co_await _container.future(pendingSyncProvider));
    } catch (...) {
        // The list shows its own error; the result still reads as it is.
    }
    // Only locals are used after the second await, so no further check of self is needed.
    co_return syncNowResultText(result, names);
}

}  // namespace vyk
