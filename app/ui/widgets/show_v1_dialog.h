#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <any>
#include <functional>
#include <optional>

class QWidget;

namespace vyk {

class V1DialogRoute;

/// Builds a dialog's panel for its route (the panel's owner becomes the barrier).
using V1DialogBuilder = std::function<QWidget*(V1DialogRoute& route)>;

/// Opens a modal dialog inside `context`'s window above a half-black barrier
/// and completes, without a nested event loop, with the value the dialog was
/// closed with, or nothing when the barrier (while `barrierDismissible`), the
/// close button or Escape closed it.
QCoro::Task<std::optional<std::any>> showV1DialogAny(QWidget* context, V1DialogBuilder builder,
                                                     bool barrierDismissible = true);

/// showV1DialogAny with a typed result; a value of another type reads as nothing.
template <class T>
QCoro::Task<std::optional<T>> showV1Dialog(QWidget* context, V1DialogBuilder builder, bool barrierDismissible = true) {
    std::optional<std::any> result = co_await showV1DialogAny(context, std::move(builder), barrierDismissible);
    if (!result) co_return std::nullopt;
    if (const T* value = std::any_cast<T>(&*result)) co_return *value;
    co_return std::nullopt;
}

struct V1ConfirmLabels {
    bool danger = false;
    QString yesLabel{};
    QString noLabel{};
};

/// Asks yes or no; true only when the yes button was pressed. Awaited
/// functions take no aggregate default argument (g++ 12 destroys one built
/// in the caller's co_await twice): the kit's own labels have an overload.
QCoro::Task<bool> showV1Confirm(QWidget* context, QString message, QString title, V1ConfirmLabels labels);
QCoro::Task<bool> showV1Confirm(QWidget* context, QString message, QString title);

/// Shows a message with a close button; completes when it closes.
QCoro::Task<> showV1Message(QWidget* context, QString message, QString title);

/// Asks for one name: the trimmed name, or nothing when closed without one.
QCoro::Task<std::optional<QString>> showV1NamePrompt(QWidget* context, QString fieldLabel, QString title);

}  // namespace vyk
