#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>

#include "application/sale/picked_customer.h"
#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class ProviderContainer;

/// The booking form without widgets: a customer, a day and time and a
/// number of guests make a waiting booking (a document without a table,
/// status "1"), stored and queued for the server in one step.
class BookTableState : public QObject {
    Q_OBJECT
public:
    /// What the form reads and calls.
    struct Services {
        std::function<DateTime()> clock;
        /// The document with the signed-in session's account, location, store
        /// and seller filled in, and its new id.
        std::function<SaleDocument()> newBooking;
        /// Gives the document its order code and terminal token.
        std::function<QCoro::Task<void>(SaleDocument&)> assignCode;
        /// Stores the document and queues it as an order, in one transaction.
        std::function<void(SaleDocument&)> enqueue;
    };

    explicit BookTableState(Services services, QObject* parent = nullptr);
    static Services servicesFrom(ProviderContainer& container);

    QDate date() const { return _date; }
    QTime time() const { return _time; }
    void setDate(QDate date);
    void setTime(QTime time);
    /// Today, at the current hour and minute.
    DateTime bookedAt() const;

    const std::optional<PickedCustomer>& customer() const { return _customer; }
    void setCustomer(PickedCustomer customer);
    /// The name shown in the customer box, "" when none is at hand.
    QString customerLabel() const;

    const QString& guestsText() const { return _guestsText; }
    void setGuestsText(QString text);
    /// The guests field read as a number; 0 when it does not read as one.
    qint64 guests() const;
    /// Adds the step, kept within 1 to 999.
    void bumpGuests(int step);

    bool saving() const { return _saving; }
    const QString& error() const { return _error; }

    /// Checks and saves. True once the booking is stored and queued; the
    /// confirmation text is then in successMessage().
    QCoro::Task<bool> book();
    const QString& successMessage() const { return _success; }

signals:
    void changed();

private:
    Services _services;
    QDate _date;
    QTime _time;
    std::optional<PickedCustomer> _customer;
    QString _guestsText = QStringLiteral("1");
    bool _saving = false;
    QString _error;
    QString _success;
};

}  // namespace vyk
