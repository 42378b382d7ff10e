/*
 * Builds the customer form and runs it as an awaited dialog that yields the saved customer. The
 * controls share one CustomerEditState: they start from state->fields and write changes back
 * there, saving works from it, and a reset restores it first and then copies it into the controls.
 * showCustomerEditDialog() prepares the state and the store callback, and makeCustomerEditDialog()
 * builds the widgets around them. The date picker and the group creation run as coroutines beside
 * the form, so they hold guarded pointers and a share of the state.
 */
#include "ui/screens/manage/customer_edit_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "application/container/provider_container.h"
#include "application/manage/manage_writes.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/session.h"
#include "domain/repository/customer_repository.h"
#include "l10n/app_localizations.h"
#include "ui/screens/manage/manage_form_parts.h"
#include "ui/widgets/group_create_dialog.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_date_time_pickers.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_pick_with_create.h"
#include "ui/widgets/v1_picker_field.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

constexpr int kCustomerLabelWidth = 146;
// The picker field's text sits 10 px in from the left and stops 34 px short
// of the right edge, where its calendar icon is.
constexpr int kCustomerBirthdayTextPadding = 10 + 34;

/// Wide enough for the placeholder or any date to read whole, so the
/// birthday side of its pair never elides "(not set)" in a long language.
int customerBirthdayMinWidth(const QString& notSet) {
    const QFontMetrics metrics(kitFont(15));
    const int text = std::max(metrics.horizontalAdvance(notSet), metrics.horizontalAdvance(QStringLiteral("0000-00-00")));
    return text + kCustomerBirthdayTextPadding + 2;
}

// The parameters are values, since the coroutine goes on after the click handler has returned. The
// choice is written to the state first, and the field is refreshed if it still exists. A picker
// closed without a date leaves both as they were.
QCoro::Task<> pickCustomerBirthday(QPointer<QWidget> context, std::shared_ptr<CustomerEditState> state,
                                   QPointer<V1PickerField> field) {
    const std::optional<QDate> picked =
        co_await showV1DatePicker(context, state->birthdayPickStart(), QDate(1900, 1, 1), state->birthdayLatest());
    if (!picked) co_return;
    state->fields.birthday = *picked;
    if (field) field->setValue(picked->toString(QStringLiteral("yyyy-MM-dd")), false);
}

// A cancelled or empty name adds nothing, and neither does a form that was closed meanwhile.
// addCreatedGroup() must come before refresh(), which reads the current group back out of the
// state.
QCoro::Task<> createCustomerGroup(QPointer<QWidget> context, std::shared_ptr<CustomerEditState> state,
                                  std::function<void()> refresh) {
    const AppLocalizations& l = appL10n();
    const std::optional<QString> name = co_await showGroupCreateDialog(
        context, state->categoryNames(),
        l.pick(QStringLiteral("Thêm mới nhóm khách hàng"), QStringLiteral("Add customer category"),
               QStringLiteral("Ajouter une catégorie de clients")));
    if (!name || name->isEmpty() || !context) co_return;
    state->addCreatedGroup(*name);
    refresh();
}

/// Enter in a text field saves (not with Shift, Ctrl or Alt held).
class CustomerEnterSaves : public QObject {
public:
    CustomerEnterSaves(std::function<void()> save, QObject* parent) : QObject(parent), _save(std::move(save)) {}

protected:
    // Runs before the field sees the key. Returning true uses the key up, so a plain Enter puts no
    // line break into the note.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The keypad modifier is not in the mask, so Enter on the number pad, which carries
            // it, saves as well. With Shift held the key goes on to the field.
            const auto held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (enter && !held) {
                _save();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _save;
};

}  // namespace

QWidget* makeCustomerEditDialog(V1DialogRoute& route, std::shared_ptr<CustomerEditState> state,
                                CustomerEditState::StoreCustomer store) {
    const AppLocalizations& l = appL10n();
    QPointer<V1DialogRoute> r(&route);
    auto* scroll = new QScrollArea;
    // The frame draws no focus: Tab goes to the controls it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The kit's frame lets the panel show through this scroll area.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("customerEditBody"));
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(0);
    const QString notSet = l.pick(QStringLiteral("(chưa đặt)"), QStringLiteral("(not set)"), QStringLiteral("(non défini)"));
    const QString required = l.pick(QStringLiteral("Bắt buộc"), QStringLiteral("Required"), QStringLiteral("Obligatoire"));

    QList<V1TextInput*> texts;
    // Makes a field bound to one member of the form's data: the member pointer reads the starting
    // text here and writes each edit later. texts is captured by reference because this lambda
    // runs just while the form is built; the inner one outlives that and keeps its own copies.
    auto text = [&texts, state](const QString& objectName, QString CustomerEditFields::*field, int maxLength,
                                int lines = 1) {
        auto* input = new V1TextInput(
            V1TextInputOptions{.text = state->fields.*field, .maxLines = lines, .maxLength = maxLength});
        // The object name is more than a label: reset uses it to find which value belongs in the
        // field, so a new text field needs a branch there too.
        input->setObjectName(objectName);
        QObject::connect(input, &V1TextInput::textChanged, input,
                         [state, field](const QString& value) { state->fields.*field = value; });
        texts << input;
        return input;
    };
    auto row = [column](const QString& label, QWidget* field, bool isRequired = false) {
        column->addWidget(new V1FormRow(label, field, isRequired, kCustomerLabelWidth));
    };

    row(l.pick(QStringLiteral("Mã khách hàng"), QStringLiteral("Customer code"), QStringLiteral("Code de client")),
        text(QStringLiteral("customerCode"), &CustomerEditFields::code, 50));
    // Built apart from the other text fields because it has a validator. Spaces alone count as
    // empty: they trim to nothing and give the required message. For a new customer the keys start
    // here; for an existing one they do not.
    auto* name = new V1TextInput(V1TextInputOptions{
        .text = state->fields.name,
        .validator = [required](const QString& value) -> std::optional<QString> {
            if (value.trimmed().isEmpty()) return required;
            return std::nullopt;
        },
        .maxLength = 500,
        .autofocus = state->isNew()});
    name->setObjectName(QStringLiteral("customerName"));
    QObject::connect(name, &V1TextInput::textChanged, name, [state](const QString& value) { state->fields.name = value; });
    texts << name;
    row(l.pick(QStringLiteral("Họ tên"), QStringLiteral("Full name"), QStringLiteral("Nom complet")), name, true);
    row(l.pick(QStringLiteral("ĐT di động"), QStringLiteral("Mobile"), QStringLiteral("Mobile")),
        new V1FieldPair(text(QStringLiteral("customerPhone"), &CustomerEditFields::phone, 25),
                        l.pick(QStringLiteral("ĐT cố định"), QStringLiteral("Landline"), QStringLiteral("Tél. fixe")),
                        text(QStringLiteral("customerLandline"), &CustomerEditFields::landline, 25)));
    auto* birthday = new V1PickerField(
        state->fields.birthday ? state->fields.birthday->toString(QStringLiteral("yyyy-MM-dd")) : notSet, {},
        !state->fields.birthday);
    birthday->setObjectName(QStringLiteral("customerBirthday"));
    birthday->setMinimumWidth(customerBirthdayMinWidth(notSet));
    QPointer<V1PickerField> birthdayRef(birthday);
    QObject::connect(birthday, &QAbstractButton::clicked, birthday, [body, state, birthdayRef] {
        pickCustomerBirthday(body, state, birthdayRef);
    });
    // Birthday and e-mail each take a row: beside the picker in a pair the
    // e-mail field kept under 90 px, too narrow for a real address.
    auto* birthdaySlot = new QWidget;
    auto* birthdayLine = new QHBoxLayout(birthdaySlot);
    birthdayLine->setContentsMargins(0, 0, 0, 0);
    birthdayLine->addWidget(birthday);
    birthdayLine->addStretch(1);
    row(l.pick(QStringLiteral("Ngày sinh"), QStringLiteral("Date of birth"), QStringLiteral("Date de naissance")),
        birthdaySlot);
    row(QStringLiteral("Email"), text(QStringLiteral("customerEmail"), &CustomerEditFields::email, 100));
    column->addWidget(new V1FormDivider);

    // A group created on the spot or a reset shows in the same box: the row
    // keeps its place in the Tab round. The names are read when the menu is
    // first needed, so a created group is among them.
    auto groupRef = std::make_shared<QPointer<V1PickWithCreate>>();
    // The last callback needs a pointer to the control being constructed here, so it captures a
    // shared holder that is filled once the constructor has returned. Copies of the lambda see the
    // same holder, and the guarded pointer inside turns null when the control is destroyed.
    auto* group = new V1PickWithCreate(
        state->fields.group, [state] { return state->categoryNames(); },
        [state](const std::optional<QString>& chosen) { state->fields.group = chosen; },
        l.pick(QStringLiteral("Tạo nhóm mới"), QStringLiteral("Add group"), QStringLiteral("Nouveau groupe")),
        [body, state, groupRef] {
            createCustomerGroup(body, state, [state, groupRef] {
                if (*groupRef) (*groupRef)->setCurrent(state->fields.group);
            });
        });
    *groupRef = group;
    group->setObjectName(QStringLiteral("customerGroup"));
    row(l.pick(QStringLiteral("Nhóm khách hàng"), QStringLiteral("Customer category"), QStringLiteral("Catégorie de clients")),
        group);
    row(l.pick(QStringLiteral("Địa chỉ"), QStringLiteral("Address"), QStringLiteral("Adresse")),
        text(QStringLiteral("customerAddress"), &CustomerEditFields::address, 500));
    // The box opens with "(not set)" and the current province; the whole
    // list is filled when it is first used, so the dialog does not measure
    // every province's name while it opens.
    QList<V1MenuItem> shownProvinces{V1MenuItem{QVariant(), notSet}};
    // An unset province leaves one row, "(not set)"; a set one gives two, so the box can show it
    // before the full list is there.
    if (state->fields.province) shownProvinces << V1MenuItem{*state->fields.province, *state->fields.province};
    auto* province = new V1Dropdown(state->fields.province ? QVariant(*state->fields.province) : QVariant(),
                                    shownProvinces, [state](const QVariant& value) {
                                        // An empty QVariant stands for no province, here and in
                                        // the items, and becomes nullopt in the state rather than
                                        // an empty text.
                                        state->fields.province =
                                            value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
                                    });
    province->setLateItems([choices = state->provinceChoices(), notSet] {
        QList<V1MenuItem> provinces{V1MenuItem{QVariant(), notSet}};
        for (const QString& name : choices) provinces << V1MenuItem{name, name};
        return provinces;
    });
    province->setObjectName(QStringLiteral("customerProvince"));
    row(l.pick(QStringLiteral("Tỉnh/Thành phố"), QStringLiteral("Province / city"), QStringLiteral("Province / ville")),
        province);
    column->addWidget(new V1FormDivider);
    row(l.pick(QStringLiteral("Thẻ thành viên"), QStringLiteral("Member card"), QStringLiteral("Carte de membre")),
        text(QStringLiteral("customerCard"), &CustomerEditFields::card, 50));
    // The row shows what the dialog holds: it moves with the choice.
    auto wholesaleRef = std::make_shared<QPointer<V1RadioRow>>();
    // The same kind of holder as for the group: the callback is made before the row it moves
    // exists.
    auto* wholesale = new V1RadioRow(
        state->fields.wholesale,
        {V1RadioRow::Option{true, l.pick(QStringLiteral("Có"), QStringLiteral("Yes"), QStringLiteral("Oui"))},
         V1RadioRow::Option{false, l.pick(QStringLiteral("Không"), QStringLiteral("No"), QStringLiteral("Non"))}},
        [state, wholesaleRef](const QVariant& value) {
            state->fields.wholesale = value.toBool();
            if (*wholesaleRef) (*wholesaleRef)->setCurrent(value);
        });
    *wholesaleRef = wholesale;
    wholesale->setObjectName(QStringLiteral("customerWholesale"));
    row(l.pick(QStringLiteral("Mua giá buôn"), QStringLiteral("Buys at wholesale"), QStringLiteral("Achète en gros")),
        wholesale);
    row(l.pick(QStringLiteral("Ghi chú"), QStringLiteral("Note"), QStringLiteral("Note")),
        text(QStringLiteral("customerNote"), &CustomerEditFields::note, 500, 3));

    QLabel* error = makeManageErrorLine();
    column->addWidget(error);
    auto actions = std::make_shared<QPointer<V1FormActions>>();
    // canSave() is asked first because Enter in a field comes here without passing the save
    // button. The name is checked before the actions go busy, so a refusal leaves them usable. The
    // error line is set whatever the outcome, so it follows the latest attempt.
    auto save = [r, state, store, name, error, actions] {
        if (!r || !state->canSave()) return;
        if (!name->validate()) return;
        if (*actions) (*actions)->setBusy(true);
        const ManageSaveOutcome outcome = state->save(store, appL10n());
        setManageErrorLine(error, state->errorText());
        // Closing with the customer hands it to the caller waiting on the dialog. The early return
        // leaves the actions busy, so nothing can be started from a form that is going away.
        if (outcome == ManageSaveOutcome::Saved) {
            r->close(*state->saved());
            return;
        }
        if (*actions) (*actions)->setBusy(!state->canSave());
    };
    // The customer's picture stands beside the form.
    auto* picture = new ImagePickField(
        state->fields.image, [state](const std::optional<QString>& image) { state->fields.image = image; },
        QStringLiteral("assets/icons/v1/customer_default_220x220.png"));
    // The state goes back first, since the lines after it copy from state->fields. The list of
    // text fields is captured by value here, so this lambda must be made after the last of them,
    // the note.
    auto reset = [state, texts, name, birthdayRef, notSet, wholesale, province, groupRef, picture] {
        state->reset();
        picture->state().reset(state->fields.image);
        // Fields are told apart by object name and not by position: the two phone fields are made
        // as arguments of one call, and C++ does not fix which is made first.
        for (V1TextInput* input : texts) {
            const QString objectName = input->objectName();
            if (input == name) input->setText(state->fields.name);
            else if (objectName == QLatin1String("customerCode")) input->setText(state->fields.code);
            else if (objectName == QLatin1String("customerPhone")) input->setText(state->fields.phone);
            else if (objectName == QLatin1String("customerLandline")) input->setText(state->fields.landline);
            else if (objectName == QLatin1String("customerEmail")) input->setText(state->fields.email);
            else if (objectName == QLatin1String("customerAddress")) input->setText(state->fields.address);
            else if (objectName == QLatin1String("customerCard")) input->setText(state->fields.card);
            else if (objectName == QLatin1String("customerNote")) input->setText(state->fields.note);
        }
        if (birthdayRef) {
            birthdayRef->setValue(
                state->fields.birthday ? state->fields.birthday->toString(QStringLiteral("yyyy-MM-dd")) : notSet,
                !state->fields.birthday);
        }
        wholesale->setCurrent(state->fields.wholesale);
        // The full list must be in before the search, or a province outside the one or two opening
        // rows would not be found. A province the list does not hold falls back to row 0, "(not
        // set)".
        province->ensureItems();
        const int at = province->findData(state->fields.province ? QVariant(*state->fields.province) : QVariant());
        province->setCurrentIndex(at < 0 ? 0 : at);
        if (*groupRef) (*groupRef)->setCurrent(state->fields.group);
    };
    // The actions are built from save, and save needs the actions to set them busy, so the holder
    // it captured is filled right after this.
    auto* formActions = new V1FormActions(save, reset);
    *actions = formActions;
    bindPictureToSave(*picture, state, formActions);
    auto* enterSaves = new CustomerEnterSaves(save, body);
    // A text input may have a one-line or a multi-line editor, and the filter goes on whichever is
    // there. body owns the filter, so it ends with the form.
    for (V1TextInput* input : texts) {
        if (input->lineEdit()) input->lineEdit()->installEventFilter(enterSaves);
        if (input->textEdit()) input->textEdit()->installEventFilter(enterSaves);
    }
    // The dialog refuses to close while a save is under way, so the outcome still has a form to go
    // to.
    route.setCanClose([state] { return !state->saving(); });

    scroll->setMinimumHeight(500);
    auto* content = new QWidget;
    auto* beside = new QHBoxLayout(content);
    beside->setContentsMargins(0, 0, 0, 0);
    beside->setSpacing(22);
    beside->addWidget(scroll, 1);
    beside->addWidget(picture, 0, Qt::AlignTop);
    return new V1Dialog(route, V1DialogOptions{.title = state->title(l),
                                               .body = content,
                                               .width = 852,
                                               .actions = {formActions},
                                               .showCloseButton = true,
                                               .bodyInsets = QMargins(20, 16, 12, 16)});
}

// container is held by reference across the await and inside the callbacks, so it must outlive the
// dialog. The customer and the initial values belong to this coroutine and are moved into the
// state.
QCoro::Task<std::optional<Customer>> showCustomerEditDialog(QWidget* context, ProviderContainer& container,
                                                            std::optional<Customer> existing,
                                                            std::optional<QString> initialGroup,
                                                            std::optional<QString> initialName) {
    // The clock and the id maker go in as functions, so the state can ask for a time or an id when
    // it needs one and knows nothing of the container.
    auto state = std::make_shared<CustomerEditState>(
        CustomerEditSetup{.existing = std::move(existing),
                          .initialName = std::move(initialName),
                          .initialGroup = std::move(initialGroup),
                          .accountPrefix = manage_writes::accountPrefix(container)},
        [] { return QDateTime::currentDateTime(); },
        [&container](const QString& prefix) { return container.read(customerRepositoryProvider)->newLocalId(prefix); });
    // Without a session the categories are asked for with an empty location id. They are set
    // before the dialog is built because the group box takes its names from the state.
    const std::optional<Session>& session = container.read(sessionProvider).state();
    state->setCategories(container.read(customerRepositoryProvider)->categories(session ? session->locationId : QString()));
    auto store = [&container](const Customer& customer) { manage_writes::storeCustomer(container, customer); };
    // The builder is a named local: a temporary in a co_await expression is
    // destroyed twice by some compilers.
    V1DialogBuilder builder = [state, store](V1DialogRoute& route) { return makeCustomerEditDialog(route, state, store); };
    std::optional<Customer> saved = co_await showV1Dialog<Customer>(context, std::move(builder));
    co_return saved;
}

}  // namespace vyk
