/*
 * A one-way flag with a reason, which running work can either poll or follow through a signal.
 */
#pragma once

#include <QObject>
#include <QString>

namespace vyk {

/// Cancels a running installer download.
class UpdateCancelToken : public QObject {
    Q_OBJECT
public:
    void cancel(const QString& reason = {}) {
        if (_cancelled) return;
        // Set before the signal goes out, so that connected slots already see isCancelled() as
        // true.
        _cancelled = true;
        _reason = reason;
        emit cancelled();
    }
    bool isCancelled() const { return _cancelled; }
    QString reason() const { return _reason; }

signals:
    void cancelled();

private:
    bool _cancelled = false;
    QString _reason;
};

}  // namespace vyk
