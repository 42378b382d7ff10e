/*
 * Keeps the opening cash as a plain raw string and puts it into the current money format for
 * display. Typed text, key taps and backspace pass through _setRaw, which cleans the text, stores
 * it and emits changed. _start parses the stored amount and hands it to the shift controller,
 * while _busy holds off key taps, a second start and sign-out until that call ends. An open that
 * throws leaves a plain message in _error and the typed amount in place.
 */
#include "application/shift/start_shift_state.h"

#include <QPointer>
#include <QRegularExpression>

#include "application/container/provider_container.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/shift/shift_sign_out.h"
#include "application/shift/shift_texts.h"
#include "core/app_log.h"
#include "core/money_format.h"
#include "core/work_session_controller.h"
#include "domain/exception_text.h"

namespace vyk {

namespace {

constexpr int kStartShiftIntegerDigits = 12;

}  // namespace

QString startShiftRawAmount(const QString& text) {
    QString s = text;
    // Grouping marks go before the decimal mark becomes a point. Where grouping is "." and the
    // decimal mark is ",", "1.234,567" turns into "1234,567", then "1234.567", and ends as
    // "1234.56"; the other order would strip the decimal point too.
    s.remove(groupSeparator());
    s.replace(decimalSeparator(), QLatin1Char('.'));
    static const QRegularExpression notDigitOrPoint(QStringLiteral("[^0-9.]"));
    s.remove(notDigitOrPoint);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? s : s.left(point);
    if (integer.size() > kStartShiftIntegerDigits) integer.truncate(kStartShiftIntegerDigits);
    if (point < 0) return integer;
    QString decimals = s.mid(point + 1);
    decimals.remove(QLatin1Char('.'));
    return integer + QLatin1Char('.') + decimals.left(2);
}

// The decimals are copied as text, not parsed, so an unfinished "12." or "12.5" shows as typed
// instead of being rounded or padded.
QString startShiftDisplayAmount(const QString& raw) {
    const qsizetype point = raw.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? raw : raw.left(point);
    const QString grouped = integer.isEmpty() ? QString() : fmtMoney(parseRawAmount(integer));
    if (point < 0) return grouped;
    return grouped + decimalSeparator() + raw.mid(point + 1);
}

StartShiftState::StartShiftState(ProviderContainer& container, QString initialError,
                                 std::function<void(const QString&)> navigate, QObject* parent)
    : QObject(parent), _container(container), _navigate(std::move(navigate)), _error(std::move(initialError)) {}

QString StartShiftState::storeName() const {
    const auto& session = _container.read(sessionProvider).state();
    const QString name = session ? session->locationName.value_or(QString()) : QString();
    return name.isEmpty() ? ShiftTexts::store() : name;
}

QString StartShiftState::employeeName() const {
    const auto& session = _container.read(sessionProvider).state();
    if (!session) return {};
    return session->fullName.isEmpty() ? session->username : session->fullName;
}

void StartShiftState::_setRaw(const QString& text) {
    const QString raw = startShiftRawAmount(text);
    if (raw == _raw) {
        emit changed();  // the field shows the display form again
        return;
    }
    _raw = raw;
    emit changed();
}

void StartShiftState::_tapKey(const QString& caption) {
    if (_busy) return;
    if (caption == QLatin1String(".")) {
        if (_raw.contains(QLatin1Char('.'))) return;
        // _setRaw expects text in the display format, so the raw amount is formatted before the
        // mark is added. On an empty field the tap gives "0.", and the digits that follow become
        // decimals.
        _setRaw(startShiftDisplayAmount(_raw.isEmpty() ? QStringLiteral("0") : _raw) + decimalSeparator());
        return;
    }
    _setRaw(startShiftDisplayAmount(_raw + caption));
}

void StartShiftState::_backspace() {
    if (_busy) return;
    // Works on the raw form, so a grouping mark does not use up a tap: 1234 becomes 123, and "12."
    // becomes "12".
    _setRaw(startShiftDisplayAmount(_raw.left(std::max<qsizetype>(0, _raw.size() - 1))));
}

void StartShiftState::_start() {
    if (_raw.isEmpty() || _busy) return;
    _busy = true;
    _error.clear();
    emit changed();
    // Opening publishes the new shift at once; the gate may then drop this
    // screen, so nothing here is touched after it unless still alive.
    QPointer<StartShiftState> alive(this);
    // A local, because _error belongs to an object that may be gone once open returns.
    QString failure;
    try {
        _container.read(workSessionControllerProvider)->open(parseRawAmount(_raw));
    } catch (const std::exception& error) {
        // The database's text is for the log, not for the cashier.
        AppLog::error(QStringLiteral("auth"), QStringLiteral("open work session failed"), describeError(error));
        failure = ShiftTexts::openFailedPlain();
    } catch (...) {
        AppLog::error(QStringLiteral("auth"), QStringLiteral("open work session failed"),
                      exceptionText(std::current_exception()));
        failure = ShiftTexts::openFailedPlain();
    }
    if (!alive) return;
    _busy = false;
    if (!failure.isEmpty()) _error = failure;
    emit changed();
}

void StartShiftState::_logout() {
    if (_busy) return;
    signOutAfterShift(_container, _navigate);
}

}  // namespace vyk
