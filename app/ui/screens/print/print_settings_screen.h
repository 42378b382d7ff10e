#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "application/container/provider_container.h"
#include "application/print_settings/print_preview.h"
#include "application/print_settings/print_settings_state.h"

class QLabel;
class QStackedWidget;

namespace vyk {

class PdfPreviewView;
class PrinterConfigPanel;
class PrintTemplateDropdown;
class ThermalPreviewView;
class V1Button;
class V1RadioRow;

/// "/settings/print": the receipt printer with a live preview of what it
/// would print, and for table service the kitchen printing tab. Receipt
/// choices are stored only by "Save". Escape leaves; Ctrl+Tab switches tabs.
class PrintSettingsScreen : public QWidget, public PrintSettingsHost {
    Q_OBJECT
public:
    PrintSettingsScreen(ProviderContainer& container, std::function<void()> leave, QWidget* parent = nullptr);
    ~PrintSettingsScreen() override;

    PrintSettingsState& state() const { return *_state; }
    PrinterConfigPanel* panel() const { return _panel; }
    V1Button* saveButton() const { return _save; }
    V1RadioRow* paperChoice() const { return _paper; }
    V1RadioRow* tabChoice() const { return _tabs; }
    QStackedWidget* pages() const { return _pages; }
    PrintTemplateDropdown* invoiceTemplates() const { return _invoiceTemplates; }
    PrintTemplateDropdown* orderTemplates() const { return _orderTemplates; }
    ThermalPreviewView* thermalPreview() const { return _thermal; }
    PdfPreviewView* pdfPreview() const { return _pdf; }
    /// How many times each preview was rebuilt (the address never does it).
    int thermalBuilds() const { return _thermalBuilds; }
    int pdfBuilds() const { return _pdfBuilds; }
    /// The receipt picture at the printer's width.
    const QImage& thermalImage() const { return _thermalImage; }
    /// A PDF preview is being painted on the worker thread.
    bool pdfPreviewPending() const { return _pdfPending; }

    void showSnack(const QString& text) override;
    bool isShown() const override { return !_closing; }

    /// Switches to the next tab (Ctrl+Tab).
    void nextTab();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildInvoiceTab();
    void refreshSettings();
    void refreshControls();
    /// Rebuilds the shown preview when what it shows changed.
    void refreshPreview();
    PrintPreviewContext previewContext() const;
    /// Paints the PDF pages off the UI thread (a page takes longer than a
    /// frame) and shows them unless a newer preview was asked for meanwhile.
    QCoro::Task<void> paintPdfPreview(int generation, PaperSize paper, PdfInvoiceOptions options);

    ProviderContainer& _container;
    std::function<void()> _leave;
    bool _closing = false;
    PrintSettingsState* _state = nullptr;
    Subscription _settingsWatch;
    Subscription _paramsWatch;
    V1RadioRow* _tabs = nullptr;
    QStackedWidget* _pages = nullptr;
    QStackedWidget* _invoiceStack = nullptr;
    QLabel* _invoiceStatus = nullptr;
    PrinterConfigPanel* _panel = nullptr;
    V1RadioRow* _discount = nullptr;
    V1RadioRow* _paper = nullptr;
    PrintTemplateDropdown* _invoiceTemplates = nullptr;
    PrintTemplateDropdown* _orderTemplates = nullptr;
    V1Button* _save = nullptr;
    QStackedWidget* _previewStack = nullptr;
    QWidget* _thermalPage = nullptr;
    V1RadioRow* _previewKind = nullptr;
    ThermalPreviewView* _thermal = nullptr;
    PdfPreviewView* _pdf = nullptr;
    std::optional<ThermalPreviewKey> _thermalKey;
    std::optional<PdfPreviewKey> _pdfKey;
    QImage _thermalImage;
    /// The sample both previews show, made once so its time stays put.
    SaleDocument _sample;
    int _thermalBuilds = 0;
    int _pdfBuilds = 0;
    bool _pdfPending = false;
};

}  // namespace vyk
