/*
 * Collects what an order still lacks before payment and asks the confirmation questions, each
 * dialog ending in a bool. A shared state supplies the rows and takes the edits; its changed
 * signal makes the panel lay out its rows again, reusing widgets by key so that typed text and
 * focus survive. The dialog functions put a panel or a question on a route, and closing that route
 * with true or false ends their co_await. The host methods at the end open these dialogs over a
 * screen and give a negative or empty result when there is none.
 */
#include "ui/widgets/invoice_rules/rule_gate_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "application/invoice_rules/rule_gate_dialog_state.h"
#include "core/error_handling.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/widgets/invoice_rules/custom_field_input.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

// Both dialogs add 40 to this for their own width, which makes 480.
constexpr int kRuleGateContentWidth = 440;

/// One requirement: its mark, its text, and a pick button or an input.
class RuleGateRowWidget : public QWidget {
public:
    // Builds the controls for the row's kind once. A widget reused under the same key keeps them,
    // and later changes come through update(). The members a kind does not need stay null.
    RuleGateRowWidget(const RuleGateRow& row, std::shared_ptr<RuleGateDialogState> state, QWidget* parent)
        : QWidget(parent) {
        // The key serves as object name; the pick button adds ":button" to it, which
        // focusAfterCheck() looks for.
        setObjectName(row.key);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(6);
        using Kind = RuleGateRow::Kind;
        // An order line's input has no mark or text of its own. It is indented by 26, the mark's
        // width of 18 plus the spacing of 8, to stand under the text of other rows.
        if (row.kind == Kind::lineInput) {
            column->setContentsMargins(26, 0, 0, 2);
            // A plain pointer, so the closure does not keep the state alive; the panel holding the
            // rows shares its ownership.
            RuleGateDialogState* raw = state.get();
            const std::int64_t index = row.lineIndex;
            // Rows of this kind must carry a field. It is copied because the row belongs to a list
            // that ends with the refresh, while the closure lives on.
            const CustomFieldDef field = *row.field;
            _input = new CustomFieldInput(field, row.value,
                                          [raw, index, field](const QString& text) {
                                              raw->_setLineValue(index, field, text);
                                          },
                                          row.label, false, this);
            column->addWidget(_input);
            return;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        _mark = new QLabel(this);
        _mark->setFixedWidth(18);
        _mark->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        _mark->setFont(kitFont(16, QFont::Bold));
        line->addWidget(_mark, 0, Qt::AlignTop);
        _text = new QLabel(this);
        _text->setWordWrap(true);
        _text->setFont(kitFont(14));
        _text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        line->addWidget(_text, 1);
        column->addLayout(line);
        if (row.kind == Kind::pickCustomer || row.kind == Kind::pickCustomerForField) {
            _pick = new V1Button(pickText(QStringLiteral("Chọn khách"), QStringLiteral("Pick customer"),
                                          QStringLiteral("Choisir un client")),
                                 {}, {}, this);
            _pick->setObjectName(row.key + QStringLiteral(":button"));
            // The button does not keep the state alive, and a press after the state is gone does
            // nothing.
            std::weak_ptr<RuleGateDialogState> weak = state;
            _pick->setOnPressed([weak] {
                if (auto s = weak.lock()) startGuarded(s->_pickCustomer());
            });
            // Under its own text, not under the mark.
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(26, 0, 0, 0);
            indent->addWidget(_pick, 0, Qt::AlignLeft);
            indent->addStretch(1);
            column->addLayout(indent);
        } else if (row.kind == Kind::customerField) {
            RuleGateDialogState* raw = state.get();
            // As with line inputs, the field must be present, and the closure keeps its own copy.
            const CustomFieldDef field = *row.field;
            _input = new CustomFieldInput(field, row.value,
                                          [raw, field](const QString& text) { raw->_setCustomerValue(field, text); },
                                          std::nullopt, false, this);
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(26, 0, 0, 0);
            indent->addWidget(_input);
            column->addLayout(indent);
        }
    }

    /// The control of the input that takes the keys; null for rows without one.
    QWidget* inputFocus() const {
        // A CustomFieldInput has either a line edit or a drop-down, so the second is returned when
        // the first is null.
        if (!_input) return nullptr;
        if (_input->lineEdit()) return _input->lineEdit();
        return _input->dropdown();
    }

    // Refreshes mark, text and pick button, but not the input's value: the state reports changes
    // while the cashier types, and writing back would disturb the text and cursor.
    void update(const RuleGateRow& row, bool picking) {
        if (_mark) {
            _mark->setText(row.met ? QStringLiteral("✓") : QStringLiteral("!"));
            _mark->setStyleSheet(row.met ? QStringLiteral("color: #F9D134; background: transparent;")
                                         : QStringLiteral("color: #FF6B4A; background: transparent;"));
        }
        if (_text) _text->setText(row.text);
        // Disabled while a customer is being picked, so a second picker cannot be started from
        // here.
        if (_pick) _pick->setEnabled(!picking);
    }
    CustomFieldInput* input() const { return _input; }

private:
    QLabel* _mark = nullptr;
    QLabel* _text = nullptr;
    V1Button* _pick = nullptr;
    CustomFieldInput* _input = nullptr;
};

}  // namespace

// The first refresh() fills the rows while the panel is still hidden, so it moves no focus; only
// then can markFirstInputForFocus() go through them.
RuleGatePanel::RuleGatePanel(std::shared_ptr<RuleGateDialogState> state, QWidget* parent)
    : QWidget(parent), _state(std::move(state)) {
    setObjectName(QStringLiteral("RuleGatePanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    auto* scroll = new QScrollArea(this);
    // The frame draws no focus: Tab goes to the controls it holds.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("RuleGateRows"));
    content->setStyleSheet(QStringLiteral("#RuleGateRows { background: transparent; }"));
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 8, 0);
    _column->setSpacing(10);
    scroll->setWidget(content);
    // Together with the transparent content this lets the dialog's own background show through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setMinimumSize(kRuleGateContentWidth, 320);
    outer->addWidget(scroll);
    // With the panel as context object, the connection ends when the panel is destroyed.
    connect(_state.get(), &RuleGateDialogState::changed, this, [this] { refresh(); });
    refresh();
    markFirstInputForFocus();
}

void RuleGatePanel::markFirstInputForFocus() {
    // The dialog opens on the first thing to fill in (an input, else a
    // "Pick customer" button), not on the header's close button.
    QWidget* button = nullptr;
    // _order keeps the order on screen, which the hash of rows does not.
    for (const QString& key : _order) {
        QWidget* row = _rows.value(key);
        if (!row) continue;
        for (QWidget* child : row->findChildren<QWidget*>()) {
            // Passes over labels, containers and disabled controls, which Tab would not reach
            // either.
            if (!(child->focusPolicy() & Qt::TabFocus) || !child->isEnabled()) continue;
            // The first control that is not a button wins, even if a pick button stands above it;
            // the first button is only remembered in case no input turns up.
            if (!qobject_cast<V1Button*>(child)) {
                child->setProperty("v1Autofocus", true);
                return;
            }
            if (!button) button = child;
        }
    }
    if (button) button->setProperty("v1Autofocus", true);
}

// Rebuilds the column from the state's rows: known keys keep their widget, new keys get one, and
// widgets whose key is gone are deleted. For rows A, B followed by B, C, B is reused, C created
// and A removed.
void RuleGatePanel::refresh() {
    const auto rows = _state->rows();
    QStringList order;
    QHash<QString, QPointer<QWidget>> kept;
    // The loop below deletes layout items only. The row widgets remain children of the content and
    // are added again in the new order.
    QWidget* content = _column->parentWidget();
    while (QLayoutItem* item = _column->takeAt(0)) delete item;
    QWidget* firstNewInput = nullptr;
    for (const auto& row : rows) {
        // Null for an unknown key, and also if the widget has been destroyed in the meantime.
        QPointer<QWidget> widget = _rows.value(row.key);
        if (!widget) {
            auto* created = new RuleGateRowWidget(row, _state, content);
            // Only inputs created in this round count, since these are what the last change newly
            // asks for.
            if (!firstNewInput) firstNewInput = created->inputFocus();
            widget = created;
        }
        // The cast holds because the widgets kept in _rows were made as RuleGateRowWidget just
        // above.
        static_cast<RuleGateRowWidget*>(widget.data())->update(row, _state->picking());
        _column->addWidget(widget);
        kept.insert(row.key, widget);
        order << row.key;
    }
    // Takes up the spare height, so that a few rows stay together at the top.
    _column->addStretch(1);
    for (auto it = _rows.begin(); it != _rows.end(); ++it) {
        // Deleted later, not at once: the change may have been set off by a control inside this
        // very row, whose handler is still running.
        if (!kept.contains(it.key()) && it.value()) it.value()->deleteLater();
    }
    _rows = kept;
    _order = order;
    // Still null during the refresh in the constructor; the dialog hands the button over
    // afterwards.
    if (_continue) {
        const bool can = _state->canContinue();
        _continue->setEnabled(can);
    }
    // Comes last because it relies on the new order, the new rows and the updated state of
    // Continue.
    focusAfterCheck(firstNewInput);
}

// Acts only when nothing has the focus or a pick button of this panel has it. The target is the
// new input, else an enabled Continue, else, if nothing has the focus, the first enabled pick
// button.
void RuleGatePanel::focusAfterCheck(QWidget* newInput) {
    // A pick ends with the keyboard nowhere: it was with the picker, or on
    // the "Pick customer" button, disabled while the picker ran. What the
    // cashier types next, and the Enter after it (a scanner ends every read
    // with one), go to what the gate asks for now: the input of the picked
    // customer's field, else Continue once nothing blocks. Never to the
    // header's Close, which would end the payment.
    // The first rows are built hidden: the dialog then opens on its own focus.
    if (!isVisible() || _state->picking()) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus) {
        // The layer over the window that holds this dialog.
        QWidget* layer = this;
        while (layer->parentWidget() && !layer->parentWidget()->isWindow()) layer = layer->parentWidget();
        if (!layer->isAncestorOf(focus)) return;  // a dialog above holds the keyboard
        // The name ending is the one RuleGateRowWidget gives its pick button.
        const bool onPick = isAncestorOf(focus) && focus->objectName().endsWith(QLatin1String(":button"));
        if (!onPick) return;  // typing in an input, or on a button the cashier chose
    }
    // If the picked customer lacks a value, the input just created gets the focus; if nothing is
    // missing, there is no new input and the enabled Continue gets it, so Enter goes on.
    QWidget* target = newInput;
    if (!target && _continue && _continue->isEnabled()) target = _continue;
    if (!target && !focus) {
        // Nothing to fill and nothing to go on to yet: the first usable pick.
        for (const QString& key : _order) {
            QWidget* row = _rows.value(key);
            auto* pick = row ? row->findChild<V1Button*>() : nullptr;
            if (pick && pick->isEnabled()) {
                target = pick;
                break;
            }
        }
    }
    if (!target || target == focus) return;
    auto* scroll = findChild<QScrollArea*>();
    // Continue lies outside the scroll area, so only targets within it are scrolled into view.
    if (scroll && scroll->isAncestorOf(target)) scroll->ensureWidgetVisible(target);
    target->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<bool> showRuleGateDialog(QWidget* context, std::shared_ptr<RuleGateDialogState> state) {
    // The builder runs before the first suspension and borrows `state` from
    // this frame: a closure holding a shared_ptr inside a co_await expression
    // is released twice by this compiler.
    const auto result = co_await showV1Dialog<bool>(
        context,
        [&state](V1DialogRoute& route) -> QWidget* {
            // The buttons can outlive the route, and a press then does nothing.
            QPointer<V1DialogRoute> r(&route);
            auto* panel = new RuleGatePanel(state);
            auto* back = new V1Button(pickText(QStringLiteral("Quay lại"), QStringLiteral("Back"), QStringLiteral("Retour")),
                                      [r] {
                                          if (r) r->close(false);
                                      });
            back->setObjectName(QStringLiteral("ruleGateBack"));
            V1ButtonStyle filled;
            filled.fontWeight = QFont::Bold;
            filled.borderColor = QColor::fromRgba(theme_colors::kAccent);
            // The state lives at least until this coroutine returns, because the parameter holds a
            // share of it.
            RuleGateDialogState* raw = state.get();
            auto* next = new V1Button(
                pickText(QStringLiteral("Tiếp tục"), QStringLiteral("Continue"), QStringLiteral("Continuer")),
                [r, raw] {
                    // Asked again at the press, so the answer fits the state at that moment and
                    // not at the last refresh.
                    if (r && raw->canContinue()) r->close(true);
                },
                filled);
            next->setObjectName(QStringLiteral("ruleGateContinue"));
            // From here on each refresh() of the panel also enables or disables Continue.
            panel->setContinueButton(next);
            return new V1Dialog(route, V1DialogOptions{.title = pickText(QStringLiteral("Cần bổ sung trước khi thanh toán"),
                                                                          QStringLiteral("Complete before payment"),
                                                                          QStringLiteral("À compléter avant le paiement")),
                                                       .body = panel,
                                                       .width = kRuleGateContentWidth + 40,
                                                       .actions = {back, next},
                                                       .showCloseButton = true});
        },
        false);
    // Reached however the dialog ended, so the state is told in both cases.
    state->close();
    // A dialog that ended without a result counts as going back.
    co_return result.value_or(false);
}

QCoro::Task<bool> showRuleConfirmDialog(QWidget* context, QStringList lines, InvoiceRuleDef rule) {
    // The builder borrows the lines and the rule, both parameters kept in this coroutine's frame
    // until it returns. The button closures hold only the guarded route pointer.
    const auto result = co_await showV1Dialog<bool>(
        context,
        [&](V1DialogRoute& route) -> QWidget* {
            QPointer<V1DialogRoute> r(&route);
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(20, 16, 20, 8);
            column->setSpacing(4);
            auto* question = new QLabel(rule.questionText, content);
            question->setObjectName(QStringLiteral("ruleConfirmQuestion:") + rule.ruleId);
            question->setWordWrap(true);
            question->setFont(kitFont(15, QFont::DemiBold));
            question->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
            // The content width less the 20 pixel margins on both sides, 440 - 40 = 400; the fixed
            // width lets the wrapped label work out its height.
            question->setFixedWidth(kRuleGateContentWidth - 40);
            column->addWidget(question);
            if (!lines.isEmpty()) column->addSpacing(10);
            for (const auto& text : lines) {
                auto* line = new QLabel(QStringLiteral("•  ") + text, content);
                line->setWordWrap(true);
                line->setFont(kitFont(14));
                line->setStyleSheet(QStringLiteral("color: #CFCFCF; background: transparent;"));
                line->setContentsMargins(16, 0, 0, 0);
                column->addWidget(line);
            }
            auto* back = new V1Button(pickText(QStringLiteral("Quay lại"), QStringLiteral("Back"), QStringLiteral("Retour")),
                                      [r] {
                                          if (r) r->close(false);
                                      });
            V1ButtonStyle filled;
            filled.fontWeight = QFont::Bold;
            filled.borderColor = QColor::fromRgba(theme_colors::kAccent);
            auto* confirm = new V1Button(
                pickText(QStringLiteral("Xác nhận"), QStringLiteral("Confirm"), QStringLiteral("Confirmer")),
                [r] {
                    if (r) r->close(true);
                },
                filled);
            confirm->setObjectName(QStringLiteral("ruleConfirmYes"));
            // The mark markFirstInputForFocus() also uses. There is nothing to fill in here, so
            // the dialog opens on Confirm.
            confirm->setProperty("v1Autofocus", true);
            return new V1Dialog(route, V1DialogOptions{.title = pickText(QStringLiteral("Xác nhận trước khi thanh toán"),
                                                                          QStringLiteral("Confirm before payment"),
                                                                          QStringLiteral("Confirmer avant le paiement")),
                                                       .body = content,
                                                       .width = kRuleGateContentWidth + 40,
                                                       .actions = {back, confirm},
                                                       .showCloseButton = true});
        },
        false);
    // Only Confirm yields true; Back or no result at all yields false.
    co_return result.value_or(false);
}

QCoro::Task<bool> ScreenRuleGateHost::showRuleGateDialog(std::shared_ptr<RuleGateDialogState> state) {
    if (!_screen) co_return false;
    // The namespace is needed: the bare name would find this member function instead of the free
    // one.
    co_return co_await vyk::showRuleGateDialog(_screen, std::move(state));
}

QCoro::Task<bool> ScreenRuleGateHost::showRuleConfirmDialog(QStringList lines, InvoiceRuleDef rule) {
    // Without a screen the question cannot be put, and that counts as not confirmed.
    if (!_screen) co_return false;
    co_return co_await vyk::showRuleConfirmDialog(_screen, std::move(lines), std::move(rule));
}

// The container and the order are held by reference while the dialogs wait for the cashier, so the
// caller must keep both alive until the task ends.
QCoro::Task<bool> runScreenInvoiceRuleGate(QWidget* screen, ProviderContainer& container, SaleDocument& order,
                                           std::function<void()> changed, RuleGateCustomerPicker pickCustomer) {
    // Lives in the coroutine's frame, so it is there for as long as the gate runs.
    ScreenRuleGateHost gate(screen);
    const bool passed = co_await runInvoiceRuleGateOn(gate, container, order, changed, pickCustomer);
    co_return passed;
}

QCoro::Task<std::optional<PickedCustomer>> ScreenRuleGateHost::showCustomerPicker() {
    // A missing screen or picker gives an empty result and raises no error.
    if (!_screen || !_picker) co_return std::nullopt;
    co_return co_await _picker(_screen);
}

}  // namespace vyk
