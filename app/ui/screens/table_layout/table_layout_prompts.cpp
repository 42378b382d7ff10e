/*
 * Asks for an area's name, or a table's name and seats, in a small form dialog and returns the
 * cleaned input to the awaiting caller. The route carries the answer: the save handler closes it
 * with a value, Cancel dismisses it without one, and the coroutine returns the two cases as a
 * filled or an empty optional. Nothing is stored here; applying the answer is up to the caller.
 */
#include "ui/screens/table_layout/table_layout_prompts.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "application/table_layout/table_layout_texts.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

// The strings are taken by value so that they live in the coroutine's frame; references to a
// caller's temporaries could dangle once the prompt is waiting.
QCoro::Task<std::optional<QString>> promptAreaName(QWidget* context, QString title, QString initial) {
    V1DialogBuilder builder = [title, initial](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        // The field needs `save` when it is built, and `save` needs the field, so `save` captures
        // this shared box, which is filled afterwards. The QPointer in it does not own the field
        // and turns null when the field is destroyed.
        auto field = std::make_shared<QPointer<V1TextInput>>();
        auto save = [r, field] {
            // An empty name is not held back: " Patio " closes with "Patio", but three spaces
            // close with "". Callers have to test for that as well as for no answer.
            if (r && *field) r->close((*field)->text().trimmed());
        };
        *field = new V1TextInput(V1TextInputOptions{
            .text = initial, .autofocus = true, .onSubmitted = [save](const QString&) { save(); }});
        (*field)->setObjectName(QStringLiteral("areaNameField"));
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new V1FormRow(table_layout_text::areaNameLabel(), *field, false, 104, 0));
        // Dismissing gives no value, which keeps a cancelled prompt apart from one saved with an
        // empty name.
        auto* cancel = new V1Button(table_layout_text::cancelButton(), [r] {
            if (r) r->dismiss();
        });
        auto* ok = new V1Button(table_layout_text::saveButton(), save);
        ok->setObjectName(QStringLiteral("promptSave"));
        return new V1Dialog(route, V1DialogOptions{.title = title,
                                                   .body = body,
                                                   .width = 420,
                                                   .actions = {cancel, ok},
                                                   .bodyInsets = QMargins(20, 20, 20, 10)});
    };
    co_return co_await showV1Dialog<QString>(context, builder);
}

QCoro::Task<std::optional<std::pair<QString, qint64>>> promptTable(QWidget* context, QString title,
                                                                  QString initialName, qint64 initialCapacity) {
    using Answer = std::pair<QString, qint64>;
    V1DialogBuilder builder = [title, initialName, initialCapacity](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto name = std::make_shared<QPointer<V1TextInput>>();
        // A starting capacity below 1 is shown as an empty field, and an empty field is read back
        // as 0, so a table without seats comes through unchanged.
        auto seats = std::make_shared<QPointer<V1TextInput>>();
        auto save = [r, name, seats] {
            if (!r || !*name || !*seats) return;
            const QString text = (*name)->text().trimmed();
            // Returns without closing the route, so the user can still type a name. An answer from
            // this prompt therefore has a name that is not empty.
            if (text.isEmpty()) return;
            bool ok = false;
            const qint64 count = (*seats)->text().trimmed().toLongLong(&ok);
            // "12" gives 12; an empty field fails to parse, so `ok` is false and the seats become
            // 0. The validator on the field keeps input within 0 to 9999.
            r->close(Answer{text, ok ? count : 0});
        };
        *name = new V1TextInput(V1TextInputOptions{.text = initialName, .autofocus = true});
        (*name)->setObjectName(QStringLiteral("tableNameField"));
        *seats = new V1TextInput(V1TextInputOptions{
            .text = initialCapacity < 1 ? QString() : QString::number(initialCapacity),
            .inputRule = new QIntValidator(0, 9999)});
        (*seats)->setObjectName(QStringLiteral("tableSeatsField"));
        (*seats)->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new V1FormRow(table_layout_text::tableNameLabel(), *name, false, 104, 10));
        column->addWidget(new V1FormRow(table_layout_text::seatsLabel(), *seats, false, 104, 0));
        auto* cancel = new V1Button(table_layout_text::cancelButton(), [r] {
            if (r) r->dismiss();
        });
        auto* ok = new V1Button(table_layout_text::saveButton(), save);
        ok->setObjectName(QStringLiteral("promptSave"));
        return new V1Dialog(route, V1DialogOptions{.title = title,
                                                   .body = body,
                                                   .width = 420,
                                                   .actions = {cancel, ok},
                                                   .bodyInsets = QMargins(20, 20, 20, 10)});
    };
    co_return co_await showV1Dialog<Answer>(context, builder);
}

}  // namespace vyk
