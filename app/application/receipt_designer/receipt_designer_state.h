#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "application/receipt_designer/receipt_designer_host.h"
#include "core/pos_settings.h"
#include "core/session.h"
#include "core/template_bill.h"
#include "domain/date_time.h"
#include "domain/params/system_params.h"
#include "hardware/printer/bitmap_receipt.h"

namespace vyk {

class ProviderContainer;

/// One loadable template: the device's saved design of a type, or the
/// built-in default (`saved` false).
struct DesignerEntry {
    TemplateType type = TemplateType::invoice;
    TemplateBill bill{};
    bool saved = false;
};

/// The receipt designer without its widgets: the two template entries, the
/// template being edited with its unsaved edits, the selected line, the
/// load, paper change, save and test print, and the preview image.
///
/// A load, paper change or save that ends after the user edited or chose
/// another template fills only its own entry: the working template is
/// replaced only when nothing was edited or selected since it began.
class ReceiptDesignerState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        /// Pulls the store's designed templates into the device settings.
        std::function<QCoro::Task<bool>()> refreshTemplates{};
        /// The device settings, after their load.
        std::function<QCoro::Task<PosSettings>()> settings{};
        /// The device settings now; none while they load.
        std::function<std::optional<PosSettings>()> currentSettings{};
        std::function<QCoro::Task<void>(TemplateType, TemplateBill)> saveTemplate{};
        /// Sets the device's receipt paper alone.
        std::function<QCoro::Task<void>(PaperSize)> setPaperSize{};
        /// The built-in default; loadDefaultTemplate when not set.
        std::function<TemplateBill(TemplateType, const QString&, const QString&)> loadDefault{};
        std::function<std::optional<Session>()> session{};
        std::function<std::optional<SystemParams>()> params{};
        /// Sends a receipt; sendThermalReceipt when not set.
        std::function<QCoro::Task<std::optional<QString>>(ThermalReceiptRequest)> sendReceipt{};
        /// The printer transport's "not configured" text; a local one when not set.
        std::function<QString(const PosSettings&, const AppLocalizations&)> notConfiguredMessage{};
        std::function<DateTime()> clock{};
    };

    ReceiptDesignerState(Dependencies dependencies, ReceiptDesignerHost& host, QObject* parent = nullptr);
    ~ReceiptDesignerState() override;

    /// The state over the container's providers.
    static std::unique_ptr<ReceiptDesignerState> fromContainer(ProviderContainer& container, ReceiptDesignerHost& host,
                                                               QObject* parent = nullptr);

    // State.
    bool loading() const { return _loading; }
    const std::optional<QString>& loadError() const { return _loadError; }
    bool saving() const { return _saving; }
    TemplateType secondType() const { return _secondType; }
    const std::optional<DesignerEntry>& invoiceEntry() const { return _invoiceEntry; }
    const std::optional<DesignerEntry>& secondEntry() const { return _secondEntry; }
    TemplateType selectedType() const { return _selectedType; }
    const std::optional<TemplateBill>& workingTemplate() const { return _working; }
    const std::optional<QString>& selectedLine() const { return _selectedLine; }
    double rememberedFontSize() const { return _rememberedFontSize; }
    /// The font size combo's value: the selected line's size when it is 10,
    /// 12 or 14, else the remembered size.
    double fontSizeValue() const;
    /// Every line Name met so far: the screen keeps one label box per name.
    const QSet<QString>& lineNames() const { return _lineNames; }
    /// The store is a restaurant (table service).
    bool restaurant() const;
    /// "vi", "en" or "fr".
    QString _lang() const;
    /// The selected line, when there is one in the working template.
    std::optional<TemplateLine> selectedTemplateLine() const;

    // Operations.
    QCoro::Task<void> _init();
    QCoro::Task<DesignerEntry> _entryFor(TemplateType type, std::optional<QString> paper = std::nullopt);
    void _handleSelect(const DesignerEntry& entry);
    void _onLineFocused(const QString& name);
    void _updateLine(const QString& name, const std::function<TemplateLine(TemplateLine)>& change);
    void _changeSelected(const std::function<TemplateLine(TemplateLine)>& change);
    void _setVisible(const QString& name, bool visible);
    void _setDetailVisible(const QString& name, bool visible);
    void setLineText(const QString& name, const QString& text);
    void setNumberLine(int lines);
    void setFontFamily(const QString& family);
    void setFontSize(double size);
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void setAlignment(const QString& alignment);
    QCoro::Task<void> _changePaper(QString paper);
    QCoro::Task<void> _save();
    QCoro::Task<void> _printTest();
    void _close();

    /// "Design template (K80)" in the screen's language.
    QString templateItemLabel(const DesignerEntry& entry) const;
    /// The store name a test print carries.
    QString _storeName(const PosSettings& settings) const;
    /// The test print's request for the stored form of the working template.
    ThermalReceiptRequest testPrintRequest(const PosSettings& settings, const TemplateBill& stored) const;

    /// The preview at the receipt's width (384 or 576), rebuilt only when the
    /// template, its type, the store's address or phone, `discountAsPercent`
    /// or the language changed; null without a working template.
    const QImage& previewImage();
    /// How many times the preview was laid out (for tests and benchmarks).
    int previewBuilds() const { return _previewBuilds; }

signals:
    /// Anything shown changed.
    void changed();
    /// A template was selected: the label boxes take its texts.
    void templateReplaced();

private:
    struct PreviewKey {
        TemplateBill bill;
        TemplateType type = TemplateType::invoice;
        QString address;
        QString phone;
        bool discountAsPercent = false;
        int language = 0;
        bool operator==(const PreviewKey&) const = default;
    };

    std::optional<DesignerEntry>& slotOf(TemplateType type);
    PosSettings settingsNow() const;
    void snack(bool hasHost, const QString& text);
    void edited();

    Dependencies _deps;
    ReceiptDesignerHost& _host;
    bool _loading = true;
    std::optional<QString> _loadError;
    bool _saving = false;
    TemplateType _secondType = TemplateType::order;
    std::optional<DesignerEntry> _invoiceEntry;
    std::optional<DesignerEntry> _secondEntry;
    TemplateType _selectedType = TemplateType::invoice;
    std::optional<TemplateBill> _working;
    std::optional<QString> _selectedLine;
    double _rememberedFontSize = 10;
    QSet<QString> _lineNames;
    /// Bumped on every edit and every template selection: a late result
    /// compares it with the value at its start.
    std::uint64_t _editSerial = 0;
    std::optional<PreviewKey> _previewKey;
    QImage _preview;
    int _previewBuilds = 0;
};

}  // namespace vyk
