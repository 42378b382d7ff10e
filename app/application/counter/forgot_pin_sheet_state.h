#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/counter/counter_unlock_result.h"

namespace vyk {

class ProviderContainer;
class CounterGateway;

enum class ForgotPinOutcome { sent, offline, failed, cancelled };

/// Where the counter's calls go: the gateway, the store and the terminal.
struct CounterCallTarget {
    std::shared_ptr<CounterGateway> gateway;
    QString locationId;
    QString posSerial;
};

/// None without a counter gateway (another back end) or without a store.
std::optional<CounterCallTarget> counterCallTarget(ProviderContainer& container);

/// The forgot-PIN sheet without its widgets: the staff list, the choice and
/// the one request.
class ForgotPinSheetState : public std::enable_shared_from_this<ForgotPinSheetState> {
public:
    enum class View { loading, list, failed, offline };

    ForgotPinSheetState(ProviderContainer& container, std::function<void()> changed);

    /// Asks for the staff list once; an empty list without a target.
    QCoro::Task<void> load();

    View view() const { return _view; }
    /// Sorted by full name in plain character order.
    const QList<CounterStaff>& staff() const { return _staff; }
    const std::optional<QString>& selected() const { return _selected; }
    bool busy() const { return _busy; }
    bool canNotify() const { return _selected.has_value() && !_busy; }
    bool canCancel() const { return !_busy; }

    void select(const QString& userId);
    /// The outcome to close with; none when refused (nothing chosen, or a
    /// request already running).
    QCoro::Task<std::optional<ForgotPinOutcome>> notify();
    /// The sheet is gone: late answers change nothing.
    void close() { _closed = true; }
    bool isClosed() const { return _closed; }

private:
    ProviderContainer& _container;
    std::function<void()> _changed;
    View _view = View::loading;
    QList<CounterStaff> _staff;
    std::optional<QString> _selected;
    bool _busy = false;
    bool _loadStarted = false;
    bool _closed = false;
};

}  // namespace vyk
