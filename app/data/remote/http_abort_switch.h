#pragma once

#include <QObject>

namespace vyk {

/// Lets the sender of a request end it while it runs: the request then fails
/// at once with an HttpError of kind cancel and its connection is closed.
/// Shared by the request and the code that decides to stop it.
class HttpAbortSwitch : public QObject {
    Q_OBJECT
public:
    void abort() {
        if (_aborted) return;
        _aborted = true;
        emit aborted();
    }
    bool isAborted() const { return _aborted; }

signals:
    void aborted();

private:
    bool _aborted = false;
};

}  // namespace vyk
