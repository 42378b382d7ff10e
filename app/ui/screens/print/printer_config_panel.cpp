/*
 * Draws the choice between a network printer and one installed in Windows, and passes what the
 * user does to its owner through optional callbacks. The constructor builds both rows once and
 * ends with update(), which shows one row, hides the other and, if needed, replaces the printer
 * drop-down. Data runs in a circle: an edit goes out through a callback, and the owner answers
 * with update() and setFields() to redraw. The name and count last drawn are kept, so a redraw
 * that changes neither leaves the drop-down alone.
 */
#include "ui/screens/print/printer_config_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

// The field comes in with another parent; adding it to the column moves it under the new box,
// which then owns both it and the caption.
QWidget* printerPanelLabelled(const QString& label, QLineEdit* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, box);
    caption->setFont(kitFont(12));
    caption->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

QLineEdit* printerPanelField(const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    field->setFont(kitFont(14));
    field->setFixedHeight(36);
    field->setStyleSheet(v1FieldStyleSheet(false));
    return field;
}

}  // namespace

// Every callback may be left empty: the handlers test it before the call, since calling an empty
// std::function throws.
PrinterConfigPanel::PrinterConfigPanel(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("PrinterConfigPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The enum values travel as ints in the QVariant of each choice and are cast back in the
    // handler, so both sides must use the same enum.
    _transport = new V1RadioRow(
        static_cast<int>(PrinterTransport::tcp),
        {{static_cast<int>(PrinterTransport::tcp),
          pickText(QStringLiteral("Mạng (TCP)"), QStringLiteral("Network (TCP)"), QStringLiteral("Réseau (TCP)"))},
         {static_cast<int>(PrinterTransport::windows), QStringLiteral("USB/Windows")}},
        [this](const QVariant& value) {
            if (_callbacks.onTransportChanged)
                _callbacks.onTransportChanged(static_cast<PrinterTransport>(value.toInt()));
        },
        this);
    _transport->setObjectName(QStringLiteral("printerTransport"));
    column->addWidget(_transport);

    _windowsRow = new QWidget(this);
    auto* windowsColumn = new QVBoxLayout(_windowsRow);
    windowsColumn->setContentsMargins(0, 0, 0, 0);
    windowsColumn->setSpacing(4);
    auto* windowsCaption = new QLabel(
        pickText(QStringLiteral("Máy in Windows (spooler/USB)"), QStringLiteral("Windows printer (spooler/USB)"),
                 QStringLiteral("Imprimante Windows (spouleur/USB)")),
        _windowsRow);
    windowsCaption->setFont(kitFont(12));
    windowsCaption->setStyleSheet(QStringLiteral("color: #BDBDBD;"));

    windowsColumn->addWidget(windowsCaption);
    // Kept as a member because update() later puts a new drop-down in front of the reload button.
    _windowsLayout = new QHBoxLayout;
    _windowsLayout->setSpacing(8);
    windowsColumn->addLayout(_windowsLayout);
    V1ButtonStyle reloadStyle;
    reloadStyle.minWidth = 40;
    reloadStyle.height = 36;
    auto* reload = new V1Button(
        QStringLiteral("⟳"),
        [this] {
            if (_callbacks.onReloadPrinters) _callbacks.onReloadPrinters();
        },
        reloadStyle, _windowsRow);
    reload->setObjectName(QStringLiteral("reloadPrinters"));
    reload->setToolTip(pickText(QStringLiteral("Tải lại danh sách máy in"), QStringLiteral("Reload printer list"),
                                QStringLiteral("Recharger la liste des imprimantes")));
    _windowsLayout->addWidget(reload);
    column->addWidget(_windowsRow);

    _networkRow = new QWidget(this);
    auto* networkLayout = new QHBoxLayout(_networkRow);
    networkLayout->setContentsMargins(0, 0, 0, 0);
    networkLayout->setSpacing(8);
    _host = printerPanelField(QStringLiteral("192.168.1.100"), _networkRow);
    _host->setObjectName(QStringLiteral("printerHost"));
    // Letters, digits, dots, colons and hyphens may be typed, so printer-1.local passes while a
    // space is refused; an empty field is accepted too. Text set by setFields() is not filtered.
    _host->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9.:\\-]*")), _host));
    _port = printerPanelField(QString(), _networkRow);
    _port->setObjectName(QStringLiteral("printerPort"));
    // A hint for on-screen keyboards, not a filter: the owner gets the port as plain text, as
    // typed.
    _port->setInputMethodHints(Qt::ImhDigitsOnly);
    networkLayout->addWidget(
        printerPanelLabelled(pickText(QStringLiteral("Địa chỉ IP máy in"), QStringLiteral("Printer IP address"),
                                      QStringLiteral("Adresse IP de l’imprimante")),
                             _host, _networkRow),
        3);
    networkLayout->addWidget(
        printerPanelLabelled(pickText(QStringLiteral("Cổng"), QStringLiteral("Port"), QStringLiteral("Port")), _port, _networkRow), 1);
    // textEdited fires for typing but not for setText(), so setFields() can't send the owner's own
    // text back to it.
    connect(_host, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_callbacks.onHostEdited) _callbacks.onHostEdited(text);
    });
    connect(_port, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_callbacks.onPortEdited) _callbacks.onPortEdited(text);
    });
    column->addWidget(_networkRow);

    auto* testRow = new QHBoxLayout;
    testRow->addStretch(1);
    _test = new V1Button(
        pickText(QStringLiteral("In thử"), QStringLiteral("Print test"), QStringLiteral("Test d’impression")), [this] {
            if (_callbacks.onPrintTest) _callbacks.onPrintTest();
        });
    _test->setObjectName(QStringLiteral("printTest"));
    testRow->addWidget(_test);
    column->addLayout(testRow);
    // Makes the first drop-down, so printerDropdown() is not null once the constructor is done.
    update(PrinterTransport::tcp, QString(), {});
}

// This overload hides the base class's update(), so a plain repaint has to be asked for as
// QWidget::update(). Don't keep the pointer from printerDropdown() across a call, as the widget
// may be replaced.
void PrinterConfigPanel::update(PrinterTransport transport, const QString& windowsPrinterName,
                                const QStringList& printers) {
    _transport->setCurrent(static_cast<int>(transport));
    const bool windows = transport == PrinterTransport::windows;
    _windowsRow->setVisible(windows);
    _networkRow->setVisible(!windows);
    // A redraw that changes neither the name nor the count stops here, which keeps the drop-down
    // and its focus. While _printers is still null the first call goes on, whatever its arguments
    // are.
    if (_printers && _shownName == windowsPrinterName && _shownCount == printers.size()) return;
    _shownName = windowsPrinterName;
    _shownCount = printers.size();
    // Read before hide(), which takes the focus away.
    const bool hadFocus = _printers && _printers->hasFocus();
    if (_printers) {
        _windowsLayout->removeWidget(_printers);
        _printers->hide();
        // The pick that led here may still be running in the old drop-down's own handler, so it is
        // destroyed later, from the event loop, and merely hidden until then.
        _printers->deleteLater();
    }
    QList<V1MenuItem> items;
    for (const QString& name : printers) items.append({name, name});
    _printers = new V1Dropdown(
        windowsPrinterName, items,
        [this](const QVariant& value) {
            if (_callbacks.onWindowsPrinterChanged) {
                _callbacks.onWindowsPrinterChanged(value.toString());
            }
        },
        36, _windowsRow);
    _printers->setObjectName(QStringLiteral("windowsPrinter"));
    // With "Kitchen" stored and just "Bar" installed, index -1 leaves the choice blank rather than
    // showing "Bar" as if it had been picked.
    if (windowsPrinterName.isEmpty() || !printers.contains(windowsPrinterName)) _printers->setCurrentIndex(-1);
    // Position 0 puts it left of the reload button, and stretch 1 gives it the spare width.
    _windowsLayout->insertWidget(0, _printers, 1);
    if (hadFocus) _printers->setFocus();
}

void PrinterConfigPanel::setFields(const QString& host, const QString& port) {
    // setText() moves the caret to the end, so writing back the same text while the user types in
    // the middle would throw the caret out of place.
    if (_host->text() != host) _host->setText(host);
    if (_port->text() != port) _port->setText(port);
}

}  // namespace vyk
