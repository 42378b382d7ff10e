#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "core/guard_host.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/shift/session_summary.h"
#include "domain/shift/work_session.h"

namespace vyk {

class ProviderContainer;

/// What the end-of-shift dialog needs of its widgets. `isShown` and the snack
/// bar belong to the calling screen; the dialog itself is asked separately.
class CloseSessionHost : public GuardHost {
public:
    virtual bool dialogShown() const = 0;
    virtual void closeDialog() = 0;
    /// Prints the end-of-shift report (receipt printer or sheet); never throws.
    virtual QCoro::Task<void> printReport(const WorkSession& shift, const SessionSummary& summary,
                                          const Decimal& countedCash) = 0;
    virtual void navigate(const QString& route) = 0;
};

/// One line of the end-of-shift summary: a row, or a heading after a divider.
struct CloseSessionRow {
    QString label;
    QString value{};
    bool bold = false;
    bool heading = false;
};

/// The end-of-shift dialog without widgets: the summary rows for the typed
/// counted cash, the error line, and `finish`, which closes the shift once
/// (the dialog is busy, and its buttons disabled, until it ends), prints on
/// request and signs the user out.
class CloseSessionState : public QObject {
    Q_OBJECT
public:
    CloseSessionState(ProviderContainer& container, std::shared_ptr<CloseSessionHost> host, WorkSession shift, SessionSummary summary,
                      DateTime endTime, QObject* parent = nullptr);

    const WorkSession& shift() const { return _shift; }
    const SessionSummary& summary() const { return _summary; }
    const QString& countedText() const { return _countedText; }
    /// The typed cash for the figures: 0 while empty or unreadable.
    Decimal countedCash() const;
    std::vector<CloseSessionRow> rows() const;
    const QString& error() const { return _error; }
    bool busy() const { return _busy; }
    /// The signed-in user's name, else the user who opened the shift.
    QString _employeeName() const;

    void setCountedText(const QString& text);
    QCoro::Task<void> finish(bool print);

signals:
    void changed();

private:
    void setError(const QString& error);

    ProviderContainer& _container;
    std::shared_ptr<CloseSessionHost> _host;
    WorkSession _shift;
    SessionSummary _summary;
    DateTime _endTime;
    QString _countedText;
    QString _error;
    bool _busy = false;
};

}  // namespace vyk
