/*
 * Builds the form for a new or existing promotion program and runs it as a dialog that ends with a
 * yes, a no or nothing. The inputs write each text change, dropdown choice and picked date
 * straight into one shared PromotionEditState, so Save reads no widget text and only asks the
 * state to store what it holds. Every handler that needs the state holds it by shared_ptr, which
 * keeps it alive as long as a button, an input or an open date picker may still use it. The route
 * carries the result back to the awaiting coroutine, which also supplies the clock, the id maker
 * and the store callback.
 */
#include "ui/screens/manage/promotion_edit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/manage/manage_writes.h"
#include "application/providers/database_providers.h"
#include "domain/ids.h"
#include "domain/repository/promotion_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/manage/manage_form_parts.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_date_time_pickers.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

constexpr int kPromotionLabelWidth = 150;

// The lead brings its own trailing space: "From: " with 5 March 2024 gives "From: 2024-03-05", the
// same date form in all three languages.
QString promotionDateLabel(const QString& lead, const QDate& date) {
    return lead + date.toString(QStringLiteral("yyyy-MM-dd"));
}

/// Picks one of the program's dates; the button shows the new one.
QCoro::Task<> pickPromotionDate(QPointer<QWidget> context, std::shared_ptr<PromotionEditState> state, bool begin,
                                QPointer<V1Button> button, QString lead) {
    // All parameters are taken by value, so they live in the coroutine and stay valid while the
    // picker is open, even if the dialog and its buttons go away meanwhile.
    const QDate current = begin ? state->fields.begin : state->fields.end;
    const std::optional<QDate> picked =
        co_await showV1DatePicker(context, current, QDate(2020, 1, 1), QDate(2100, 1, 1));
    // No date means nothing was picked: the state and the button both keep the old day.
    if (!picked) co_return;
    (begin ? state->fields.begin : state->fields.end) = *picked;
    // The state is written first and regardless of the button, as the shared_ptr keeps it alive;
    // only the label needs the button to still exist.
    if (button) button->setText(promotionDateLabel(lead, *picked));
}

}  // namespace

QWidget* makePromotionEditDialog(V1DialogRoute& route, std::shared_ptr<PromotionEditState> state,
                                 PromotionEditState::StoreProgram store) {
    const AppLocalizations& l = appL10n();
    // The button handlers reach the route through this QPointer and test it before closing,
    // because a raw reference would dangle once the route is destroyed.
    QPointer<V1DialogRoute> r(&route);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("promotionEditBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Ties one input to one string field, chosen by member pointer. The input is also the
    // connection's context object, so the connection ends with the widget, and the captured
    // shared_ptr keeps the state alive until then. The starting text needs no copy back, since it
    // came from the same field.
    auto bindText = [state](V1TextInput* input, QString PromotionEditFields::*field) {
        QObject::connect(input, &V1TextInput::textChanged, input,
                         [state, field](const QString& text) { state->fields.*field = text; });
    };
    const QString required = l.pick(QStringLiteral("Bắt buộc"), QStringLiteral("Required"), QStringLiteral("Obligatoire"));

    auto* name = new V1TextInput(V1TextInputOptions{
        .text = state->fields.name,
        .validator = [required](const QString& text) -> std::optional<QString> {
            // Trimmed first, so a name made only of blanks counts as missing. The validators
            // return a message for bad text and nullopt for good text.
            if (text.trimmed().isEmpty()) return required;
            return std::nullopt;
        },
        .maxLength = 400,
        .autofocus = true});
    name->setObjectName(QStringLiteral("promotionName"));
    bindText(name, &PromotionEditFields::name);
    column->addWidget(new V1FormRow(
        l.pick(QStringLiteral("Tên chương trình"), QStringLiteral("Program name"), QStringLiteral("Nom du programme")),
        name, true, kPromotionLabelWidth));

    auto* details = new V1TextInput(V1TextInputOptions{
        .text = state->fields.detailIds,
        .hint = l.pick(QStringLiteral("Ngăn cách bằng dấu phẩy, vd: 1,2,3"), QStringLiteral("Comma-separated, e.g. 1,2,3"),
                       QStringLiteral("Séparés par des virgules, ex. 1,2,3"))});
    details->setObjectName(QStringLiteral("promotionDetailIds"));
    bindText(details, &PromotionEditFields::detailIds);
    // Created before the dropdown because the dropdown's handler captures this pointer, but added
    // to the column after it, so the codes appear below the type they depend on.
    auto* detailsRow = new V1FormRow(l.pick(QStringLiteral("Mã sản phẩm áp dụng"), QStringLiteral("Product codes covered"),
                                            QStringLiteral("Codes produits concernés")),
                                     details, false, kPromotionLabelWidth);

    auto* type = new V1Dropdown(
        state->fields.discountType,
        {V1MenuItem{QStringLiteral("0"), l.pick(QStringLiteral("Cả đơn hàng"), QStringLiteral("Whole order"),
                                                QStringLiteral("Toute la commande"))},
         V1MenuItem{QStringLiteral("1"), l.pick(QStringLiteral("Sản phẩm cụ thể"), QStringLiteral("Specific product"),
                                                QStringLiteral("Produit spécifique"))}},
        [state, detailsRow](const QVariant& value) {
            // A value that turns into an empty string, such as an invalid QVariant, falls back to
            // "0", the whole order, so the state never holds an empty type from here.
            const QString chosen = value.toString();
            state->fields.discountType = chosen.isEmpty() ? QStringLiteral("0") : chosen;
            // Asked after the new type is stored, so the answer fits the new choice. Hiding the
            // row does not clear it: codes already typed stay in the state and are back when the
            // row is shown again.
            detailsRow->setVisible(state->showsDetailIds());
        });
    type->setObjectName(QStringLiteral("promotionType"));
    column->addWidget(new V1FormRow(
        l.pick(QStringLiteral("Áp dụng cho"), QStringLiteral("Applies to"), QStringLiteral("S'applique à")), type, false,
        kPromotionLabelWidth));
    column->addWidget(detailsRow);
    // Hidden or shown once it is in the panel: a row shown while it has no
    // parent opens as a window of its own and takes the keys from the dialog.
    detailsRow->setVisible(state->showsDetailIds());

    const QString atMost =
        l.pick(QStringLiteral("Tối đa 100%"), QStringLiteral("At most 100%"), QStringLiteral("100 % au maximum"));
    auto* percent = new V1TextInput(V1TextInputOptions{
        .text = state->fields.percent,
        .validator = [atMost](const QString& text) -> std::optional<QString> {
            // The limit itself is allowed: 100 passes and 100.01 gives the message. The comparison
            // is made on Decimal, not on floating point.
            if (PromotionEditState::numberOf(text) > Decimal(100)) return atMost;
            return std::nullopt;
        },
        .inputRule = makeManageNumberRule()});
    percent->setObjectName(QStringLiteral("promotionPercent"));
    bindText(percent, &PromotionEditFields::percent);
    // Percent and amount share one row but are bound to separate fields, so both texts reach the
    // state as typed. Only the percent has a validator here; the amount relies on its input rule.
    auto* amount = new V1TextInput(
        V1TextInputOptions{.text = state->fields.amount, .inputRule = makeManageNumberRule()});
    amount->setObjectName(QStringLiteral("promotionAmount"));
    bindText(amount, &PromotionEditFields::amount);
    column->addWidget(new V1FormRow(
        l.pick(QStringLiteral("Giảm theo %"), QStringLiteral("Discount %"), QStringLiteral("Remise en %")),
        new V1FieldPair(percent,
                        l.pick(QStringLiteral("Giảm số tiền"), QStringLiteral("Discount amount"),
                               QStringLiteral("Montant de la remise")),
                        amount),
        false, kPromotionLabelWidth));

    auto* minimum = new V1TextInput(
        V1TextInputOptions{.text = state->fields.minAmount, .inputRule = makeManageNumberRule()});
    minimum->setObjectName(QStringLiteral("promotionMinimum"));
    bindText(minimum, &PromotionEditFields::minAmount);
    column->addWidget(new V1FormRow(l.pick(QStringLiteral("Đơn tối thiểu để áp dụng"),
                                           QStringLiteral("Minimum order to apply"),
                                           QStringLiteral("Commande minimum requise")),
                                    minimum, false, kPromotionLabelWidth));

    auto* dates = new QWidget;
    auto* dateRow = new QHBoxLayout(dates);
    dateRow->setContentsMargins(0, 0, 0, 10);
    dateRow->setSpacing(12);
    const QString fromLead = l.pick(QStringLiteral("Từ: "), QStringLiteral("From: "), QStringLiteral("Du : "));
    const QString toLead = l.pick(QStringLiteral("Đến: "), QStringLiteral("To: "), QStringLiteral("Au : "));
    // Both buttons start without a handler, because each handler needs the finished button's
    // pointer to rewrite its label after a pick.
    auto* from = new V1Button(promotionDateLabel(fromLead, state->fields.begin), {});
    auto* to = new V1Button(promotionDateLabel(toLead, state->fields.end), {});
    from->setObjectName(QStringLiteral("promotionFrom"));
    to->setObjectName(QStringLiteral("promotionTo"));
    // The task is not awaited: it starts at once, runs up to the open picker and finishes on its
    // own later. The flag chooses the field, true for the first day and false for the last.
    from->setOnPressed([body, state, from, fromLead] {
        pickPromotionDate(body, state, true, QPointer<V1Button>(from), fromLead);
    });
    to->setOnPressed([body, state, to, toLead] { pickPromotionDate(body, state, false, QPointer<V1Button>(to), toLead); });
    dateRow->addWidget(from, 1);
    dateRow->addWidget(to, 1);
    column->addWidget(dates);

    QLabel* error = makeManageErrorLine();
    column->addWidget(error);

    auto* cancel = new V1Button(l.pick(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")),
                                [r, state] {
                                    // While a save is under way Cancel does nothing, so the dialog
                                    // cannot report false for a program that is just being stored.
                                    if (r && !state->saving()) r->close(false);
                                });
    cancel->setObjectName(QStringLiteral("promotionCancel"));
    auto* save = new V1Button(l.pick(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Sauvegarder")), {});
    save->setObjectName(QStringLiteral("promotionSave"));
    // Set after construction because the handler captures the Save button itself, to disable it.
    save->setOnPressed([r, state, store, name, percent, error, save, cancel] {
        // Both fields are validated before either result is tested. Joining the two calls with &&
        // would skip the percent check after a bad name, and its message would show only on the
        // next try.
        const bool nameOk = name->validate();
        const bool percentOk = percent->validate();
        if (!nameOk || !percentOk) return;
        // Both buttons are off before the state is asked to save, and come back on only if the
        // outcome is something other than Saved.
        save->setEnabled(false);
        cancel->setEnabled(false);
        const ManageSaveOutcome outcome = state->save(store, appL10n());
        // Set after every attempt, so a message left by an earlier failure is replaced by the
        // state's current text.
        setManageErrorLine(error, state->errorText());
        if (outcome == ManageSaveOutcome::Saved) {
            // The buttons stay disabled on this path, since the dialog is on its way out with true
            // as its result.
            if (r) r->close(true);
            return;
        }
        save->setEnabled(true);
        cancel->setEnabled(true);
    });
    // Gives the route the same rule that Cancel follows: no closing while the state is saving.
    route.setCanClose([state] { return !state->saving(); });

    return new V1Dialog(route, V1DialogOptions{.title = state->title(l),
                                               .body = body,
                                               .width = 560,
                                               .actions = {cancel, save},
                                               .showCloseButton = true,
                                               .bodyInsets = QMargins(20, 20, 20, 10)});
}

QCoro::Task<std::optional<bool>> showPromotionEditDialog(QWidget* context, ProviderContainer& container,
                                                         std::optional<PromotionProgram> existing) {
    // The state gets the clock and the id maker as functions, so it decides when to call them.
    // These lambdas hold the container by reference, so the container must outlive the open
    // dialog.
    auto state = std::make_shared<PromotionEditState>(
        std::move(existing), manage_writes::accountPrefix(container), [] { return QDateTime::currentDateTime(); },
        [&container](const QString& prefix) { return container.read(promotionRepositoryProvider)->newLocalId(prefix); });
    auto store = [&container](const PromotionProgram& program) { manage_writes::storePromotion(container, program); };
    // The builder is a named local: a temporary in a co_await expression is
    // destroyed twice by some compilers.
    V1DialogBuilder builder = [state, store](V1DialogRoute& route) { return makePromotionEditDialog(route, state, store); };
    std::optional<bool> saved = co_await showV1Dialog<bool>(context, std::move(builder));
    co_return saved;
}

}  // namespace vyk
