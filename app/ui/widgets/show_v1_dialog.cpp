#include "ui/widgets/show_v1_dialog.h"

#include <QBoxLayout>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/widgets/kit_label.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_barrier.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

QCoro::Task<std::optional<std::any>> showV1DialogAny(QWidget* context, V1DialogBuilder builder,
                                                     bool barrierDismissible) {
    // The route lives in this coroutine's frame, so awaiting its signal is
    // safe whatever happens to the window.
    auto route = std::make_unique<V1DialogRoute>();
    if (!context) co_return std::nullopt;
    auto* barrier = new V1DialogBarrier(context->window(), route.get(), barrierDismissible);
    barrier->setPanel(builder(*route));
    co_await qCoro(route.get(), &V1DialogRoute::closed);
    co_return route->result();
}

QCoro::Task<bool> showV1Confirm(QWidget* context, QString message, QString title, V1ConfirmLabels labels) {
    const std::optional<bool> answer = co_await showV1Dialog<bool>(context, [&](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        return makeV1ConfirmDialog(route, V1ConfirmOptions{.title = title,
                                                           .body = kitProse(message, 14),
                                                           .onYes =
                                                               [r] {
                                                                   if (r) r->close(true);
                                                               },
                                                           .onNo =
                                                               [r] {
                                                                   if (r) r->close(false);
                                                               },
                                                           .yesLabel = labels.yesLabel,
                                                           .noLabel = labels.noLabel,
                                                           .danger = labels.danger});
    });
    co_return answer.value_or(false);
}

QCoro::Task<bool> showV1Confirm(QWidget* context, QString message, QString title) {
    return showV1Confirm(context, std::move(message), std::move(title), V1ConfirmLabels{});
}

QCoro::Task<> showV1Message(QWidget* context, QString message, QString title) {
    co_await showV1DialogAny(context, [&](V1DialogRoute& route) -> QWidget* {
        return new V1Dialog(route, V1DialogOptions{.title = title,
                                                   .body = kitProse(message, 14),
                                                   .width = 324,
                                                   .showCloseButton = true,
                                                   .bodyInsets = QMargins(20, 16, 20, 20),
                                                   .headerHeight = 45});
    });
}

QCoro::Task<std::optional<QString>> showV1NamePrompt(QWidget* context, QString fieldLabel, QString title) {
    co_return co_await showV1Dialog<QString>(context, [&](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto input = std::make_shared<QPointer<V1TextInput>>();
        auto submit = [r, input] {
            if (!r || !*input) return;
            const QString name = (*input)->text().trimmed();
            if (!name.isEmpty()) r->close(name);
        };
        *input = new V1TextInput(
            V1TextInputOptions{.autofocus = true, .onSubmitted = [submit](const QString&) { submit(); }});
        (*input)->setObjectName(QStringLiteral("v1NamePromptField"));
        column->addWidget(new V1FormRow(fieldLabel, *input, true, 104, 20));
        column->addWidget(new V1FormActions(submit, [input] {
            if (*input) (*input)->setText(QString());
        }));
        return new V1Dialog(route, V1DialogOptions{.title = title,
                                                   .body = body,
                                                   .width = 420,
                                                   .showCloseButton = true,
                                                   .bodyInsets = QMargins(20, 20, 20, 20),
                                                   .headerHeight = 45});
    });
}

}  // namespace vyk
