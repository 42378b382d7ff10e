#pragma once

#include <QObject>
#include <any>
#include <functional>
#include <optional>

namespace vyk {

/// One open kit dialog as its content sees it: content closes it with a value
/// or with nothing, and may refuse close requests (Escape, the close button,
/// the barrier) through a can-close hook.
class V1DialogRoute : public QObject {
    Q_OBJECT
public:
    V1DialogRoute() = default;

    /// Closes with `value`; later calls do nothing.
    void close(std::any value);
    /// Closes with nothing, whatever the can-close hook says.
    void dismiss();
    /// A close request (Escape, close button, barrier): closes with nothing
    /// unless the can-close hook refuses. Tells whether the dialog closed.
    bool requestClose();
    /// A hook asked before a close request is granted; empty grants all.
    void setCanClose(std::function<bool()> canClose) { _canClose = std::move(canClose); }

    bool isClosed() const { return _closed; }
    /// The value the dialog closed with; nullopt while open or when closed
    /// without one.
    const std::optional<std::any>& result() const { return _result; }

signals:
    /// Emitted once, on the next turn of the event loop after closing, so the
    /// code that closed the dialog has returned before any awaiter resumes.
    void closed();
    /// Emitted at once when the dialog closes (the frame removes itself).
    void closing();

private:
    void finish(std::optional<std::any> result);

    std::function<bool()> _canClose;
    std::optional<std::any> _result;
    bool _closed = false;
};

}  // namespace vyk
