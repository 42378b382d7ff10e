#pragma once

#include <QObject>

namespace vyk {

class AuthTokenNotifier;

/// True after the server refused the current bearer token: the user must sign
/// in again while sales keep being saved and queued. Starts false, and goes
/// back to false whenever the token changes.
class SessionRejectedNotifier : public QObject {
    Q_OBJECT
public:
    explicit SessionRejectedNotifier(AuthTokenNotifier& token, QObject* parent = nullptr);

    bool state() const { return _rejected; }
    /// Raises the flag (logging once why); nothing when it is already up.
    void mark();

signals:
    void changed(bool rejected);

private:
    void reset();

    bool _rejected = false;
};

}  // namespace vyk
