/*
 * Shows the form that books a table for later, and decides who may open it. showBookTableDialog
 * checks the selling right, then builds the customer hooks and the services and hands them to
 * showBookTableForm. In the form, callbacks write into a BookTableState, whose changed signal
 * redraws the widgets through refresh. The pickers and the saving run as coroutines that share the
 * view, and the state is destroyed with the form's body. A successful booking closes the dialog
 * with true and leaves a message on the caller's screen.
 */
#include "ui/widgets/booking/book_table_dialog.h"

#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "application/access/permission_guards.h"
#include "application/booking/booking_texts.h"
#include "core/permissions.h"
#include "domain/kept_closure.h"
#include "ui/widgets/customer_picker_dialog.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_date_time_pickers.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

V1ButtonStyle bookingSmallButton() {
    V1ButtonStyle style;
    style.height = 34;
    style.minWidth = 40;
    return style;
}

/// The widgets of one open booking form.
struct BookTableFormView {
    // Reset when the form's body is destroyed, although the view may live on in a waiting
    // coroutine. The date, time and customer steps therefore test it after their wait.
    std::unique_ptr<BookTableState> state;
    QPointer<V1Button> date;
    QPointer<V1Button> time;
    QPointer<QLabel> customer;
    QPointer<V1TextInput> guests;
    QPointer<QLabel> error;
    QPointer<V1Button> book;

    // Copies the state into the widgets. It can run at any time, as a missing state or widget is
    // skipped.
    void refresh() {
        if (!state) return;
        if (date) date->setText(state->date().toString(QStringLiteral("dd/MM/yyyy")));
        if (time) time->setText(state->time().toString(QStringLiteral("HH:mm")));
        if (customer) {
            const QString name = state->customerLabel();
            // The text depends on the label and the colour on the customer, so a chosen customer
            // with an empty label shows the placeholder text in the bright colour.
            customer->setText(name.isEmpty() ? booking_text::noCustomerSelected() : name);
            // Dimmed only while nobody was chosen at all.
            customer->setStyleSheet(state->customer() ? QStringLiteral("color:#F0F0F0;")
                                                      : QStringLiteral("color:#8A8A8A;"));
        }
        // Written only when the texts differ. While the user types, the field is the source, and
        // setting the same text again would move the cursor to the end and disturb an edit in the
        // middle.
        if (guests && guests->text() != state->guestsText()) guests->setText(state->guestsText());
        if (error) {
            // The line keeps its place, so the form does not jump when it shows.
            error->setText(state->error().isEmpty() ? QString() : QStringLiteral("⚠ ") + state->error());
        }
        if (book) {
            // Label and enabled state change together, so the button cannot be pressed again while
            // a booking is being saved.
            book->setText(state->saving() ? booking_text::saving() : booking_text::bookTable());
            book->setEnabled(!state->saving());
        }
    }
};

}  // namespace

// Builds the form in a kit dialog. The builder copies the services and hooks, so the form does not
// depend on the caller's objects for them.
QCoro::Task<bool> showBookTableForm(QWidget* context, BookTableState::Services services, BookTableFormHooks hooks) {
    QPointer<QWidget> screen(context);
    V1DialogBuilder builder = [services, hooks, screen](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto view = std::make_shared<BookTableFormView>();
        view->state = std::make_unique<BookTableState>(services);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto* when = new QWidget;
        auto* whenRow = new QHBoxLayout(when);
        whenRow->setContentsMargins(0, 0, 0, 0);
        view->date = new V1Button(QString(), [view, body] {
            // The range is counted from today's year: during 2030 it runs from 1 January 2029 to 1
            // January 2032.
            const QDate today = QDate::currentDate();
            // The values go in as parameters, because a coroutine copies those into its frame.
            // Captures would belong to the temporary lambda, which is destroyed while the picker
            // is still open.
            [](std::shared_ptr<BookTableFormView> v, QPointer<QWidget> at, QDate first, QDate last) -> QCoro::Task<void> {
                const auto day = co_await showV1DatePicker(at, v->state->date(), first, last);
                // No day means that the picker was closed without a choice, and the old date
                // stays.
                if (day && v->state) v->state->setDate(*day);
            }(view, body, QDate(today.year() - 1, 1, 1), QDate(today.year() + 2, 1, 1));
        }, bookingSmallButton());
        view->date->setObjectName(QStringLiteral("bookDate"));
        view->time = new V1Button(QString(), [view, body] {
            [](std::shared_ptr<BookTableFormView> v, QPointer<QWidget> at) -> QCoro::Task<void> {
                const auto time = co_await showV1TimePicker(at, v->state->time());
                if (time && v->state) v->state->setTime(*time);
            }(view, body);
        }, bookingSmallButton());
        view->time->setObjectName(QStringLiteral("bookTime"));
        whenRow->addWidget(view->date);
        whenRow->addWidget(view->time);
        whenRow->addStretch(1);
        column->addWidget(new V1FormRow(QStringLiteral("Reservation date"), when, false, 130));

        auto* who = new QWidget;
        auto* whoRow = new QHBoxLayout(who);
        whoRow->setContentsMargins(0, 0, 0, 0);
        view->customer = new QLabel;
        view->customer->setObjectName(QStringLiteral("bookCustomer"));
        view->customer->setMinimumWidth(180);
        auto* find = new V1Button(QStringLiteral("…"), [view, body, hooks] {
            // An empty std::function throws when called, so without this hook the button does
            // nothing.
            if (!hooks.pickCustomer) return;
            // The hooks are copied into the frame as well: a hook may itself be a lambda coroutine
            // that reads its captures while it waits, so its function object has to last that
            // long.
            [](std::shared_ptr<BookTableFormView> v, QPointer<QWidget> at, BookTableFormHooks h) -> QCoro::Task<void> {
                const auto picked = co_await h.pickCustomer(at);
                // Cancelling keeps the customer chosen before; the other two tests cover a form
                // closed during the wait.
                if (picked && at && v->state) v->state->setCustomer(*picked);
            }(view, body, hooks);
        }, bookingSmallButton());
        find->setToolTip(QStringLiteral("Find a customer"));
        find->setObjectName(QStringLiteral("bookFindCustomer"));
        auto* add = new V1Button(QStringLiteral("+"), [view, body, hooks] {
            if (!hooks.addCustomer) return;
            [](std::shared_ptr<BookTableFormView> v, QPointer<QWidget> at, BookTableFormHooks h) -> QCoro::Task<void> {
                const auto made = co_await h.addCustomer(at);
                if (made && at && v->state) v->state->setCustomer(*made);
            }(view, body, hooks);
        }, bookingSmallButton());
        add->setToolTip(QStringLiteral("Add customer"));
        whoRow->addWidget(view->customer, 1);
        whoRow->addWidget(find);
        whoRow->addWidget(add);
        column->addWidget(new V1FormRow(QStringLiteral("Customer"), who, false, 130));

        auto* count = new QWidget;
        auto* countRow = new QHBoxLayout(count);
        countRow->setContentsMargins(0, 0, 0, 0);
        // Changes the state, not the field; the new number reaches the field through changed and
        // refresh.
        auto* minus = new V1Button(QStringLiteral("−"), [view] { view->state->bumpGuests(-1); }, bookingSmallButton());
        minus->setToolTip(QStringLiteral("Decrease"));
        // The rule admits digits and also an empty text, so the field can be cleared while typing.
        // Both an empty text and 0 can therefore reach setGuestsText. The initial 1 is replaced by
        // the state's own text in the first refresh if that differs.
        view->guests = new V1TextInput(V1TextInputOptions{.text = QStringLiteral("1"),
                                                          .inputRule = new QRegularExpressionValidator(
                                                              QRegularExpression(QStringLiteral("[0-9]*")))});
        view->guests->setObjectName(QStringLiteral("bookGuests"));
        view->guests->setFixedWidth(80);
        view->guests->lineEdit()->setAlignment(Qt::AlignCenter);
        // Connected after the field is built, so the initial text is not reported to the state as
        // an edit.
        QObject::connect(view->guests, &V1TextInput::textChanged, view->guests,
                         [view](const QString& text) { view->state->setGuestsText(text); });
        auto* plus = new V1Button(QStringLiteral("+"), [view] { view->state->bumpGuests(+1); }, bookingSmallButton());
        plus->setToolTip(QStringLiteral("Add"));
        countRow->addWidget(minus);
        countRow->addWidget(view->guests);
        countRow->addWidget(plus);
        countRow->addStretch(1);
        column->addWidget(new V1FormRow(QStringLiteral("Num. guest"), count, false, 130));

        view->error = new QLabel;
        view->error->setObjectName(QStringLiteral("bookError"));
        view->error->setWordWrap(true);
        view->error->setMinimumHeight(40);
        view->error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->error->setStyleSheet(QStringLiteral("color:#FF6B5A;"));
        column->addWidget(view->error);

        V1ButtonStyle main;
        main.gradient = pos_palette::kSaveGradient();
        main.minWidth = 160;
        view->book = new V1Button(booking_text::bookTable(), [view, r, screen] {
            // Stops a second press from starting another booking while the first is being saved.
            if (view->state->saving()) return;
            [](std::shared_ptr<BookTableFormView> v, QPointer<V1DialogRoute> route,
               QPointer<QWidget> at) -> QCoro::Task<void> {
                const bool booked = co_await v->state->book();
                // A failed booking leaves the form open with its input, and refresh shows the
                // state's error. If the dialog was closed during the saving, there is nothing left
                // to close and no message is shown.
                if (!booked || !route || route->isClosed()) co_return;
                // Taken before the close, since destroying the body resets the state that holds
                // it.
                const QString message = v->state->successMessage();
                route->close(true);
                if (at) PosSnackBar::show(at, message);
            }(view, r, screen);
        }, main);
        view->book->setObjectName(QStringLiteral("bookButton"));
        QObject::connect(view->state.get(), &BookTableState::changed, body, [view] { view->refresh(); });
        // Also ends the circle in which the state's connection holds the view and the view owns
        // the state.
        QObject::connect(body, &QObject::destroyed, [view] {
            view->state.reset();  // the form's state goes with the form
        });
        // Gives the date and time buttons, created without text, their first labels.
        view->refresh();
        return new V1Dialog(route, V1DialogOptions{.title = booking_text::bookTable(),
                                                   .body = body,
                                                   .width = 480,
                                                   .actions = {view->book},
                                                   .bodyInsets = QMargins(20, 20, 20, 10)});
    };
    const auto result = co_await showV1Dialog<bool>(context, builder);
    // A form closed without a booking gives no value and counts as false.
    co_return result.value_or(false);
}

// A plain function that passes the other overload's task on, so the empty aggregate is not built
// inside a co_await expression.
QCoro::Task<bool> showBookTableDialog(QWidget* context, ProviderContainer& container, GuardHost& host) {
    return showBookTableDialog(context, container, host, BookTableCustomers{});
}

QCoro::Task<bool> showBookTableDialog(QWidget* context, ProviderContainer& container, GuardHost& host,
                                     BookTableCustomers customers) {
    // Checked before anything is built, so a refused user never sees the form.
    if (!ensurePermission(host, container, Permission::sell, booking_text::notAllowedToBook())) co_return false;
    // The callbacks below keep these pointers, so the container and the host have to outlive the
    // open form.
    ProviderContainer* c = &container;
    GuardHost* guard = &host;
    // The editor only for a user who may manage customers, from either button.
    CustomerEditorOpener checkedAdd;
    // Stays empty when the caller lends no editor; the addCustomer hook tests for that.
    if (customers.add) {
        checkedAdd = [c, guard, add = customers.add](QWidget* at,
                                                      std::optional<QString> initialName) -> QCoro::Task<std::optional<Customer>> {
            // Checked at each press rather than once on opening, so the current right decides.
            if (!ensurePermission(*guard, *c, Permission::manageCustomers, booking_text::notAllowedToAddCustomer()))
                co_return std::nullopt;
            co_return co_await add(at, std::move(initialName));
        };
    }
    BookTableFormHooks hooks{
        .pickCustomer = customers.pick ? customers.pick
                                       : [c, checkedAdd](QWidget* at) -> QCoro::Task<std::optional<PickedCustomer>> {
            co_return co_await showCustomerPicker(at, CustomerPickerServices::fromContainer(*c, checkedAdd));
        },
        .addCustomer =
            keepClosureAlive([c, guard, checkedAdd](QWidget* at) -> QCoro::Task<std::optional<PickedCustomer>> {
                // Without an editor the right is still checked, so the host can respond to a user
                // who lacks it, but the result is no customer either way.
                if (!checkedAdd) {
                    ensurePermission(*guard, *c, Permission::manageCustomers, booking_text::notAllowedToAddCustomer());
                    co_return std::nullopt;
                }
                const std::optional<Customer> made = co_await checkedAdd(at, std::nullopt);
                if (!made) co_return std::nullopt;
                // The form works with PickedCustomer, so the new customer is converted field by
                // field. A missing category becomes an empty string.
                PickedCustomer picked;
                picked.customerId = made->customerId;
                picked.customerCategoryId = made->customerCategoryId.value_or(QString());
                picked.customerName = made->customerName;
                picked.customerCode = made->customerCode;
                picked.customerPhone = made->customerPhone;
                co_return picked;
            }),
    };
    auto services = BookTableState::servicesFrom(container);
    co_return co_await showBookTableForm(context, services, hooks);
}

}  // namespace vyk
