#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/pos_settings_enums.h"

class QLineEdit;
class QHBoxLayout;

namespace vyk {

class V1Button;
class V1Dropdown;
class V1RadioRow;

/// How one printer is reached, with its test print: the transport choice,
/// the installed printers or the address and port, and "Print test". It
/// holds no choices of its own: its owner keeps them and redraws it with
/// update().
class PrinterConfigPanel : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(PrinterTransport)> onTransportChanged{};
        std::function<void(const QString&)> onWindowsPrinterChanged{};
        std::function<void()> onReloadPrinters{};
        std::function<void(const QString&)> onHostEdited{};
        std::function<void(const QString&)> onPortEdited{};
        std::function<void()> onPrintTest{};
    };

    explicit PrinterConfigPanel(Callbacks callbacks, QWidget* parent = nullptr);

    /// Shows the transport's part; the printer drop-down is made again when
    /// the chosen name or the number of printers changed.
    void update(PrinterTransport transport, const QString& windowsPrinterName, const QStringList& printers);
    /// Sets the two texts unless they already hold them (the caret stays).
    void setFields(const QString& host, const QString& port);

    QLineEdit* hostField() const { return _host; }
    QLineEdit* portField() const { return _port; }
    V1Button* testButton() const { return _test; }
    V1Dropdown* printerDropdown() const { return _printers; }
    V1RadioRow* transportChoice() const { return _transport; }

private:
    Callbacks _callbacks;
    V1RadioRow* _transport = nullptr;
    QWidget* _windowsRow = nullptr;
    QHBoxLayout* _windowsLayout = nullptr;
    V1Dropdown* _printers = nullptr;
    QString _shownName;
    qsizetype _shownCount = -1;
    QWidget* _networkRow = nullptr;
    QLineEdit* _host = nullptr;
    QLineEdit* _port = nullptr;
    V1Button* _test = nullptr;
};

}  // namespace vyk
