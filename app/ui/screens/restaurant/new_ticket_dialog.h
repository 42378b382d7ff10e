#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

#include "application/restaurant/new_ticket_state.h"

class QGridLayout;
class QLabel;

namespace vyk {

class KitElidedLabel;
class V1Button;
class V1DialogRoute;

/// What the popup opens besides itself; each answers none when closed.
struct NewTicketOpeners {
    std::function<QCoro::Task<std::optional<PickedCustomer>>(QWidget* context)> pickCustomer{};
    /// The customer editor for a new customer after the permission check
    /// (which explains a refusal itself); none while unwired: no add button.
    std::function<QCoro::Task<std::optional<Customer>>(QWidget* context)> addCustomer{};
    std::function<DateTime()> clock{};
};

/// The popup's panel: tabs (or the edit title's mode), table, date and time
/// when booking, customer, guests with steppers, the red error line, the
/// save button and the number keyboard. Digits, Backspace/Delete and Enter
/// work from the physical keyboard too.
class NewTicketPanel : public QWidget {
    Q_OBJECT
public:
    NewTicketPanel(NewTicketRequest request, NewTicketOpeners openers, V1DialogRoute* route,
                   QWidget* parent = nullptr);

    NewTicketState& state() { return _state; }
    /// The on-screen key with this caption (tests, pictures).
    V1Button* key(const QString& caption) const;
    V1Button* saveButton() const { return _save; }
    void submit();
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> pickCustomer();
    QCoro::Task<void> addCustomer();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> pickTime();

    NewTicketState _state;
    NewTicketOpeners _openers;
    V1DialogRoute* _route;
    QWidget* _tabs = nullptr;
    V1Button* _arrangeTab = nullptr;
    V1Button* _bookTab = nullptr;
    QWidget* _dateRow = nullptr;
    V1Button* _date = nullptr;
    V1Button* _time = nullptr;
    KitElidedLabel* _customer = nullptr;
    KitElidedLabel* _guests = nullptr;
    QLabel* _error = nullptr;
    V1Button* _save = nullptr;
    std::vector<V1Button*> _keys;
};

/// Opens the new ticket popup over `context`; the result, or none when closed.
QCoro::Task<std::optional<NewTicketResult>> showNewTicketPopup(QWidget* context, NewTicketRequest request,
                                                               NewTicketOpeners openers);

}  // namespace vyk
