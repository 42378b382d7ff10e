#pragma once

// The delivery dialog's state, free of widgets: who receives the order,
// where and when, and how the settings' paper decides the print.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <utility>

#include "core/pos_settings_enums.h"
#include "domain/date_time.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

/// Where a delivery print goes for a paper size: the receipt printer with
/// its line width, or an A4/A5 sheet.
struct DeliveryPrintRoute {
    bool thermal = true;
    int lineWidth = 48;   ///< thermal: 32 on K58, 48 on K80
    PaperSize paper = PaperSize::k80;

    static DeliveryPrintRoute of(PaperSize paper) {
        switch (paper) {
            case PaperSize::k58:
                return {true, 32, paper};
            case PaperSize::k80:
                return {true, 48, paper};
            case PaperSize::a4:
            case PaperSize::a5:
                return {false, 0, paper};
        }
        return {};
    }
};

class DeliveryDialogState {
public:
    /// Opens at `openedAt` (local) with the order's customer as recipient.
    DeliveryDialogState(const SaleDocument& order, QDateTime openedAt)
        : recipient(order.customerName.value_or(QString())), _date(openedAt.date()), _time(openedAt.time()) {}

    QString recipient;
    QString phone;
    QString address;

    QDate date() const { return _date; }
    QTime time() const { return _time; }
    void pickDate(const QDate& date) {
        if (date.isValid() && date >= firstDay() && date <= lastDay()) _date = date;
    }
    void pickTime(const QTime& time) {
        if (time.isValid()) _time = time;
    }

    /// The date picker's range: 1 January of last year to 1 January of the
    /// year after next.
    QDate firstDay() const { return QDate(QDate::currentDate().year() - 1, 1, 1); }
    QDate lastDay() const { return QDate(QDate::currentDate().year() + 2, 1, 1); }

    /// The delivery moment: the picked day at the picked hour and minute.
    DateTime deliveryAt() const {
        return DateTime::fromQDateTime(QDateTime(_date, QTime(_time.hour(), _time.minute(), 0)));
    }

    static QString noPrinterText() {
        return pickText(QStringLiteral("Chưa cấu hình máy in nhiệt (Cài đặt)"),
                        QStringLiteral("Thermal printer not configured (Settings)"),
                        QStringLiteral("Imprimante thermique non configurée (Paramètres)"));
    }
    static QString printErrorText(const QString& error) {
        return pickText(QStringLiteral("Lỗi in: "), QStringLiteral("Print error: "), QStringLiteral("Erreur d’impression: ")) +
               error;
    }
    static QString slipPrintedText() {
        return pickText(QStringLiteral("Đã in phiếu giao hàng"), QStringLiteral("Delivery slip printed"),
                        QStringLiteral("Bon de livraison imprimé"));
    }
    static QString orderPrintedText() {
        return pickText(QStringLiteral("Đã in đơn đặt hàng"), QStringLiteral("Order printed"),
                        QStringLiteral("Commande imprimée"));
    }

private:
    QDate _date;
    QTime _time;
};

}  // namespace vyk
