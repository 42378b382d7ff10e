/*
 * Shows a form for a group's name, parent and description and returns the name. The builder
 * creates the fields and two callbacks, save and reset, which share one GroupCreateForm with the
 * name field's validator. Save runs the validator in checking mode and, when it passes, closes the
 * route with the trimmed name, which becomes the coroutine's result; a failed save leaves the
 * dialog open with its message.
 */
#include "ui/widgets/group_create_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

/// The widgets of one open group form, shared by its buttons.
struct GroupCreateForm {
    // The field pointers are weak, so callbacks can test whether a field still exists, and the
    // validator, which the name field holds, forms no ownership cycle with this struct.
    QPointer<V1TextInput> name;
    QPointer<V1TextInput> description;
    QPointer<V1Dropdown> parent;
    bool validating = false;         ///< the name is checked only on save
    std::optional<QString> verdict;  ///< the message of the last save, kept while typing
};

}  // namespace

QCoro::Task<std::optional<QString>> showGroupCreateDialog(QWidget* context, QStringList parents, QString title) {
    V1DialogBuilder builder = [parents, title](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        // Shared ownership lets the callbacks keep the form after this builder returns.
        auto form = std::make_shared<GroupCreateForm>();
        const QString required =
            pickText(QStringLiteral("Bắt buộc"), QStringLiteral("Required"), QStringLiteral("Obligatoire"));
        // Also runs when the name field is submitted. The flag is up only around validate(), so
        // validator calls made at other times do not judge the text.
        auto save = [r, form] {
            if (!r || !form->name) return;
            form->validating = true;
            const bool valid = form->name->validate();
            form->validating = false;
            if (valid) r->close(form->name->text().trimmed());
        };
        auto reset = [form] {
            if (form->name) {
                // Must come before validate(), which would otherwise show the old verdict again.
                form->verdict.reset();
                form->name->setText(QString());
                form->name->validate();  // no verdict: clears the message
            }
            if (form->description) form->description->setText(QString());
            if (form->parent) form->parent->setCurrentIndex(0);
        };
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Saving a name of two spaces stores the required message; typing "A" afterwards still
        // returns it, and the next save clears it and closes with "A".
        form->name = new V1TextInput(V1TextInputOptions{
            .validator = [form, required](const QString& text) -> std::optional<QString> {
                if (form->validating) {
                    form->verdict = text.trimmed().isEmpty() ? std::optional(required) : std::nullopt;
                }
                return form->verdict;
            },
            .maxLength = 250,
            .autofocus = true,
            .onSubmitted = [save](const QString&) { save(); }});
        form->name->setObjectName(QStringLiteral("groupNameField"));
        // The unset entry, an invalid QVariant, has to stay first: it is the initial value and the
        // one reset selects by index 0.
        QList<V1MenuItem> items{{QVariant(), pickText(QStringLiteral("(chưa đặt)"), QStringLiteral("(not set)"),
                                                      QStringLiteral("(non défini)"))}};
        // Each name is both the entry's value and its label, so parents must have distinct names
        // to be told apart.
        for (const QString& parent : parents) items.append({QVariant(parent), parent});
        form->parent = new V1Dropdown(QVariant(), items, [](const QVariant&) {});
        form->parent->setObjectName(QStringLiteral("groupParentField"));
        // A long group name is cut in the box, not allowed to widen the form.
        form->parent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        form->parent->setMinimumContentsLength(12);
        form->description = new V1TextInput(V1TextInputOptions{.maxLength = 500});
        form->description->setObjectName(QStringLiteral("groupDescriptionField"));
        column->addWidget(new V1FormRow(
            pickText(QStringLiteral("Tên nhóm"), QStringLiteral("Name"), QStringLiteral("Nom")), form->name, true));
        column->addWidget(new V1FormRow(
            pickText(QStringLiteral("Nhóm cha"), QStringLiteral("Parent"), QStringLiteral("Parent")), form->parent));
        column->addWidget(new V1FormRow(
            pickText(QStringLiteral("Mô tả"), QStringLiteral("Description"), QStringLiteral("Description")),
            form->description));
        column->addWidget(new V1FormActions(save, reset));
        // Room for the name's message line, so a failed save does not scroll the form.
        body->setMinimumHeight(body->sizeHint().height() + 22);
        return new V1Dialog(route, V1DialogOptions{.title = title,
                                                   .body = body,
                                                   .width = 460,
                                                   .showCloseButton = true,
                                                   .bodyInsets = QMargins(20, 20, 20, 20),
                                                   .headerHeight = 45});
    };
    co_return co_await showV1Dialog<QString>(context, builder);
}

}  // namespace vyk
