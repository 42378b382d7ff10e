#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "application/container/provider_container.h"
#include "application/settings/settings_screen_state.h"
#include "ui/page_carry_over.h"
#include "ui/widgets/tab_round.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace vyk {

class PrinterConfigPanel;
class SettingsInvoicePreview;
class SettingsPreviewViewer;
class PrintTemplateDropdown;
class SettingsActionBar;
class SettingsNavRail;
class SettingsSectionCard;
class V1Button;
class V1Segmented;
class V1Switch;
class V1TextInput;

/// "/settings": this terminal's device settings in section cards beside a
/// navigation rail (from 980 wide), every edit held until "Save settings".
/// Rail by arrows and Enter; Tab walks rail, controls, Save; Escape leaves.
class SettingsScreen : public TabRoundPage, public SettingsScreenHost, public PageCarryOver {
    Q_OBJECT
public:
    struct Navigation {
        std::function<void()> leave{};
        /// Replaces the pages shown by `location`.
        std::function<void(const QString&)> go{};
    };

    SettingsScreen(ProviderContainer& container, std::optional<QString> section, Navigation navigation,
                   QWidget* parent = nullptr);
    ~SettingsScreen() override;

    SettingsScreenState& state() const { return *_state; }
    SettingsNavRail* rail() const { return _rail; }
    SettingsActionBar* actionBar() const { return _actionBar; }
    QScrollArea* sectionList() const { return _scroll; }
    // The controls below live in section cards that may still be waiting
    // for their turn (see finishSections); asking for one builds them all.
    V1TextInput* field(SettingsField field);
    SettingsSectionCard* card(SettingsSection section);
    V1Switch* v3Switch();
    V1Segmented* languageChoice();
    V1Segmented* lanChoice();
    V1Segmented* apiChoice();
    V1Segmented* paperChoice();
    SettingsInvoicePreview& invoicePreview() const { return *_preview; }
    /// The preview beside the cards (from 1360 wide, sheet paper).
    SettingsPreviewViewer* sidePreview() const { return _sidePreview; }
    /// "Preview invoice": sheet paper without the side preview.
    V1Button* previewButton();
    /// Builds the section cards still waiting for a later event-loop turn.
    void finishSections();
    /// True once every section's card exists.
    bool sectionsBuilt() const { return _sectionsWaiting.isEmpty(); }
    /// Opens the preview dialog over the page; returns at once.
    void openPreview();
    /// Scrolls so that the section's card meets the list's top; a jump from
    /// the rail glides there (250 ms, easing out).
    void jumpTo(int index, bool animated = false);
    static constexpr int kJumpMs = 250;
    /// The rail's glide, for tests: running while the list moves.
    QVariantAnimation* jumpAnimation() const { return _jump; }

    /// The held edits, kept across a rebuild in another language.
    QVariant carriedState() const override;
    void adoptCarriedState(const QVariant& state) override;

    void showSnack(const QString& text) override;
    void hideSnack() override;
    QCoro::Task<bool> confirm(QString title, QString message, QString yes, QString no) override;
    void goToSignIn() override;
    bool isShown() const override { return !_closing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSettings();
    void buildPage();
    void buildSection(SettingsSection section);
    /// One waiting card per event-loop turn, after the page's first paint.
    void scheduleNextSection();
    void buildNextSection();
    /// Puts a late card's controls before the save button in the Tab order.
    void chainFocusBeforeSave(QWidget* top);
    void buildLanguage(QVBoxLayout* body);
    void buildDisplay(QVBoxLayout* body);
    void buildStore(QVBoxLayout* body);
    void buildPrinter(QVBoxLayout* body);
    void buildLoyalty(QVBoxLayout* body);
    void buildServer(QVBoxLayout* body);
    void buildLan(QVBoxLayout* body);
    void buildApi(QVBoxLayout* body);
    V1TextInput* textField(SettingsField field, const QString& hint, QWidget* parent);
    void refreshControls();
    void refreshTexts();
    void applyLayout();
    /// Repaints the side preview when shown and what it prints changed.
    void refreshSidePreview();
    void syncActiveSection();

    ProviderContainer& _container;
    Navigation _navigation;
    bool _closing = false;
    bool _pageBuilt = false;
    bool _initialJumpPending = false;
    /// The section the route named, until the list can scroll to it.
    std::optional<int> _pendingJump;
    /// Off after a jump until the user scrolls: the mark stays on the entry chosen.
    bool _followScroll = true;
    SettingsScreenState* _state = nullptr;
    Subscription _settingsWatch;
    QStackedWidget* _stack = nullptr;
    QLabel* _status = nullptr;
    QWidget* _page = nullptr;
    SettingsNavRail* _rail = nullptr;
    QVariantAnimation* _jump = nullptr;
    QWidget* _railDivider = nullptr;
    QWidget* _column = nullptr;
    QScrollArea* _scroll = nullptr;
    SettingsActionBar* _actionBar = nullptr;
    QMap<SettingsField, V1TextInput*> _fields;
    QMap<SettingsSection, SettingsSectionCard*> _cards;
    QList<QWidget*> _sectionTops;
    QWidget* _sectionParent = nullptr;
    QVBoxLayout* _sectionColumn = nullptr;
    /// Sections not built yet, in page order.
    QList<SettingsSection> _sectionsWaiting;
    QTimer* _sectionTurn = nullptr;
    /// The last control of the built cards in the Tab order.
    QPointer<QWidget> _lastCardFocus;
    V1Segmented* _language = nullptr;
    V1Switch* _fullscreen = nullptr;
    PrinterConfigPanel* _panel = nullptr;
    V1Segmented* _paper = nullptr;
    PrintTemplateDropdown* _invoiceTemplates = nullptr;
    PrintTemplateDropdown* _orderTemplates = nullptr;
    V1Switch* _printAfterPayment = nullptr;
    V1Switch* _autoPrintQr = nullptr;
    V1Switch* _openDrawer = nullptr;
    V1Switch* _v3Switch = nullptr;
    QLabel* _v3Subtitle = nullptr;
    QWidget* _v3Collapsed = nullptr;
    QWidget* _v3Expanded = nullptr;
    V1Segmented* _lan = nullptr;
    QWidget* _lanClientRow = nullptr;
    V1Segmented* _api = nullptr;
    SettingsInvoicePreview* _preview = nullptr;
    QWidget* _previewDivider = nullptr;
    SettingsPreviewViewer* _sidePreview = nullptr;
    V1Button* _previewButton = nullptr;
};

/// What a settings page hands to its rebuilt self.
struct SettingsCarriedState {
    SettingsHeldValues held;
    bool dirty = false;
    bool v3Expanded = false;
};

/// The route's page: the settings screen, leaving by `leave`.
QWidget* makeSettingsScreen(ProviderContainer& container, std::optional<QString> section,
                            SettingsScreen::Navigation navigation);

}  // namespace vyk

Q_DECLARE_METATYPE(vyk::SettingsCarriedState)
