#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "application/receipt_designer/receipt_designer_host.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;

#include "ui/widgets/tab_round.h"

namespace vyk {

class DesignerCanvas;
class DesignerPreview;
class DesignerTemplateItem;
class DesignerToggle;
class ProviderContainer;
class ReceiptDesignerState;
class V1Button;
class V1Dropdown;

/// The receipt designer: a framed box over the page it was opened from,
/// with the template list, the toolbar, the editor canvas and the live
/// preview. Its state and decisions live in ReceiptDesignerState.
class ReceiptDesignerScreen : public TabRoundPage, private ReceiptDesignerHost {
    Q_OBJECT
public:
    /// `close` pops the page; the load starts after the first frame unless
    /// `autoLoad` is off (tests start it themselves).
    ReceiptDesignerScreen(ProviderContainer& container, std::function<void()> close, QWidget* parent = nullptr,
                          bool autoLoad = true);
    /// Over a state made by the caller (tests).
    ReceiptDesignerScreen(std::function<std::unique_ptr<ReceiptDesignerState>(ReceiptDesignerHost&)> makeState,
                          std::function<void()> close, QWidget* parent = nullptr);
    ~ReceiptDesignerScreen() override;

    ReceiptDesignerState& state() { return *_state; }
    DesignerCanvas* canvas() const { return _canvas; }
    QWidget* dialogBox() const { return _box; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ReceiptDesignerHost
    bool isShown() const override { return true; }
    bool hasSnackBarHost() const override { return true; }
    void showSnackBar(const QString& text) override;
    void close() override;
    const AppLocalizations& l10n() const override;

    void build();
    void refresh();
    void layoutBody();
    void placeActions();

    std::unique_ptr<ReceiptDesignerState> _state;
    std::function<void()> _close;
    QWidget* _box = nullptr;
    QWidget* _list = nullptr;
    QLabel* _secondTitle = nullptr;
    DesignerTemplateItem* _invoiceItem = nullptr;
    DesignerTemplateItem* _secondItem = nullptr;
    V1Dropdown* _paper = nullptr;
    V1Dropdown* _numberLine = nullptr;
    V1Dropdown* _font = nullptr;
    V1Dropdown* _fontSize = nullptr;
    V1Button* _printTest = nullptr;
    V1Button* _save = nullptr;
    QHBoxLayout* _row1 = nullptr;
    QHBoxLayout* _row2 = nullptr;
    DesignerToggle* _bold = nullptr;
    DesignerToggle* _italic = nullptr;
    DesignerToggle* _underline = nullptr;
    DesignerToggle* _alignLeft = nullptr;
    DesignerToggle* _alignCenter = nullptr;
    DesignerToggle* _alignRight = nullptr;
    QLabel* _message = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    DesignerCanvas* _canvas = nullptr;
    DesignerPreview* _preview = nullptr;
};

}  // namespace vyk
