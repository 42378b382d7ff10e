#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace vyk {

class AppLocalizations;
class DateTime;
class Decimal;
struct PosSettings;

/// The card number as printed: "****" and its last four characters, or
/// "****" alone when it has four or fewer. A slip is handed to the customer
/// and may be left behind; the whole number must not be on it.
QString maskedCardNumber(const QString& cardNumber);

/// The prepaid-card payment slip for a roll of `width` characters.
QByteArray prepaidCardSlipBytes(const Decimal& amount, const Decimal& balance, const QString& cardNumber,
                                const QString& cardHolder, const DateTime& when, int width, const AppLocalizations& l);

/// Prints the slip on the receipt printer: none when printed or when no
/// receipt printer is configured, else the text to show.
QCoro::Task<std::optional<QString>> printThermalPrepaidCard(PosSettings settings, Decimal amount, Decimal balance,
                                                            QString cardNumber, QString cardHolder,
                                                            const AppLocalizations& l);

}  // namespace vyk
