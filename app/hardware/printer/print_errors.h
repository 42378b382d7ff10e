#pragma once

#include <QString>
#include <stdexcept>

namespace vyk {

class AppLocalizations;

/// A print route failed; `text()` is shown to the cashier as it is.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& text) : std::runtime_error(text.toStdString()), _text(text) {}
    const QString& text() const { return _text; }

private:
    QString _text;
};

/// Thermal commands were about to go to a sheet paper size (A4, A5).
class SheetPaperEscPosError : public PrintError {
public:
    SheetPaperEscPosError(const QString& paperLabel, const AppLocalizations& l);
};

/// The printer is offline, or a direct print did not finish in time.
class PrinterNoResponseError : public PrintError {
public:
    PrinterNoResponseError(const QString& printer, const AppLocalizations& l);
    /// With a second sentence when the job may still come out of the printer.
    static PrinterNoResponseError mayStillPrint(const QString& printer, const AppLocalizations& l);

private:
    explicit PrinterNoResponseError(const QString& text, int) : PrintError(text) {}
};

/// The stored printer name matches no installed printer.
class PrinterNotInstalledError : public PrintError {
public:
    explicit PrinterNotInstalledError(const QString& printer);
};

/// A printer or host is missing from the settings: "Bad state: " + message.
class PrinterStateError : public PrintError {
public:
    explicit PrinterStateError(const QString& message);
};

/// The connection to a network printer failed (refused, unreachable, reset,
/// timed out); the text names the printer and the socket's reason.
class PrinterSocketError : public PrintError {
public:
    using PrintError::PrintError;
};

/// The print dialog was closed without printing. Not a failure: callers say
/// nothing and mark nothing printed.
class PrintCancelledError : public std::runtime_error {
public:
    PrintCancelledError() : std::runtime_error("print cancelled") {}
};

/// The text of any failure of a print route: a PrintError's own text, the
/// runner's "code: message", or the exception's message.
QString printFailureText(const std::exception& error);

}  // namespace vyk
