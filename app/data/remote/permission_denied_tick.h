#pragma once

#include <QObject>

namespace vyk {

/// Counts the server's "permission denied" answers, so the counter lock can
/// re-read the operator's permissions when it moves.
class PermissionDeniedTick : public QObject {
    Q_OBJECT
public:
    explicit PermissionDeniedTick(QObject* parent = nullptr) : QObject(parent) {}

    int state() const { return _count; }
    /// Adds one and gives the new value.
    int bump() {
        ++_count;
        emit changed(_count);
        return _count;
    }

signals:
    void changed(int count);

private:
    int _count = 0;
};

}  // namespace vyk
