#pragma once

#include <QCoro/QCoroTask>
#include <any>
#include <optional>

#include "ui/widgets/show_v1_dialog.h"

class QWidget;

namespace vyk {

/// Opens a modal sheet along the bottom edge of `context`'s window, above the
/// same half-black barrier as the kit dialogs, and completes, without a
/// nested event loop, with the value the sheet was closed with, or nothing
/// when the barrier or Escape closed it. The builder's content stands in a
/// light frame with rounded top corners and a grab bar.
QCoro::Task<std::optional<std::any>> showV1SheetAny(QWidget* context, V1DialogBuilder builder);

/// showV1SheetAny with a typed result; a value of another type reads as nothing.
template <class T>
QCoro::Task<std::optional<T>> showV1Sheet(QWidget* context, V1DialogBuilder builder) {
    std::optional<std::any> result = co_await showV1SheetAny(context, std::move(builder));
    if (!result) co_return std::nullopt;
    if (const T* value = std::any_cast<T>(&*result)) co_return *value;
    co_return std::nullopt;
}

}  // namespace vyk
