/*
 * Asks for the money values of a sale (a discount, a surcharge or a unit price) in modal-style
 * dialogs and returns the answer through a coroutine. Each dialog function passes showV1Dialog a
 * builder, which creates a body panel and wraps it in an alert frame. The panel keeps a guarded
 * pointer to its V1DialogRoute and answers by closing that route with an AdjustmentValue or a
 * Decimal; dismissing the route gives no value. Discounts are typed in a field or on the keypad,
 * prices on the keypad, and surcharges come from presets that can open the keypad discount dialog
 * on top. Input is parsed and checked by the keypad_entry helpers, so the panels only hold state
 * and show it.
 */
#include "ui/widgets/kit_check_box.h"
#include "ui/widgets/sale_dialogs/money_dialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/number_keypad.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_text_input.h"
#include "ui/widgets/kit_abstract_button.h"

namespace vyk {

namespace {

QLabel* moneyDialogLabel(const QString& text, QWidget* parent, qreal size = 14, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(size, weight));
    label->setStyleSheet(QStringLiteral("color:#F0F0F0"));
    return label;
}

QString moneyDialogSave() { return pickText(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Sauvegarder")); }

// The typed adjustment: amount or percent segment, one field, Apply/Clear.
class AdjustmentPanel : public QWidget {
public:
    // Callers fill this by position, so the field order matters: swapping amountLabel and
    // percentLabel would compile and show the wrong caption for each segment.
    struct Texts {
        QString title, amountLabel, percentLabel, clearLabel;
    };

    // Leaves the caption and the suffix empty, because the texts arrive later through setTexts().
    // The percent argument picks the starting segment and also says what unit the initial value is
    // in.
    AdjustmentPanel(V1DialogRoute& route, const Decimal& initial, bool percent, std::optional<Decimal> maxAmount)
        : _route(&route), _percent(percent), _maxAmount(std::move(maxAmount)) {
        setObjectName(QStringLiteral("adjustmentBody"));
        setFixedWidth(360);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        // The callback uses _segments, _label and _suffix, which are assigned here and further
        // down, so it must not run before the constructor has finished. Switching segments changes
        // only the unit and keeps the typed text: "10" entered as an amount becomes 10 percent.
        _segments = new V1RadioRow(
            percent,
            {{false, pickText(QStringLiteral("Số tiền (đ)"), QStringLiteral("Amount (đ)"), QStringLiteral("Montant (đ)"))},
             {true, pickText(QStringLiteral("Phần trăm (%)"), QStringLiteral("Percent (%)"),
                             QStringLiteral("Pourcent (%)"))}},
            [this](const QVariant& value) {
                _percent = value.toBool();
                _segments->setCurrent(_percent);
                refresh();
            },
            this);
        column->addWidget(_segments);
        _label = moneyDialogLabel(QString(), this, 13);
        column->addWidget(_label);
        auto* row = new QHBoxLayout;
        // A starting value of zero or below gives an empty field, so the user doesn't have to
        // delete a "0" first. Submitting the field takes the same path as the Apply button.
        _field = new V1TextInput(V1TextInputOptions{.text = initial > Decimal(0) ? plainAmount(initial) : QString(),
                                                    .autofocus = true,
                                                    .onSubmitted = [this](const QString&) { apply(); }},
                                 this);
        _field->setObjectName(QStringLiteral("adjustmentField"));
        _field->setProperty("v1Autofocus", true);
        if (_field->lineEdit()) _field->lineEdit()->setProperty("v1Autofocus", true);
        row->addWidget(_field, 1);
        _suffix = moneyDialogLabel(QString(), this, 16, QFont::DemiBold);
        row->addWidget(_suffix);
        column->addLayout(row);
    }

    // Has to run before actions(), which copies the clear label into its button, and before the
    // panel is shown, since the caption and suffix are blank until refresh() runs.
    void setTexts(Texts texts) {
        _texts = std::move(texts);
        refresh();
    }

    // Creates a new set of buttons on every call and gives them no parent here; the caller hands
    // them on to the dialog frame. Their callbacks capture this panel, so it has to live as long
    // as they can be pressed.
    QList<QWidget*> actions() {
        // Clearing answers (0, false) whichever segment is selected, and without looking at the
        // field. That differs from Cancel, which dismisses the route and gives no value.
        auto* clear = new V1Button(_texts.clearLabel, [this] { closeWith(AdjustmentValue{Decimal(0), false}); });
        clear->setObjectName(QStringLiteral("adjustmentClear"));
        auto* cancel = new V1Button(pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")),
                                    [this] {
                                        if (_route) _route->dismiss();
                                    });
        cancel->setObjectName(QStringLiteral("adjustmentCancel"));
        // The local variable hides the method of the same name, which is why the callback has to
        // write this->apply().
        auto* apply = new V1Button(
            pickText(QStringLiteral("Áp dụng"), QStringLiteral("Apply"), QStringLiteral("Appliquer")), [this] { this->apply(); },
            V1ButtonStyle{.gradient = V1Gradient{QColor::fromRgba(0xFF2E7D32), QColor::fromRgba(0xFF1B5E20)}});
        apply->setObjectName(QStringLiteral("adjustmentApply"));
        return {clear, cancel, apply};
    }

private:
    void refresh() {
        _label->setText(_percent ? _texts.percentLabel : _texts.amountLabel);
        _suffix->setText(_percent ? QStringLiteral("%") : QStringLiteral("đ"));
    }

    // Closes only when applyAdjustment accepts the text for the selected unit and the maximum.
    // Otherwise nothing happens: the dialog stays open with the typed text intact, ready to be
    // corrected.
    void apply() {
        if (const auto value = applyAdjustment(_field->text(), _percent, _maxAmount)) closeWith(*value);
    }

    // The route may already be gone or closed when a second press or Enter arrives, so both are
    // checked and only the first answer counts.
    void closeWith(const AdjustmentValue& value) {
        if (_route && !_route->isClosed()) _route->close(value);
    }

    QPointer<V1DialogRoute> _route;
    // The unit of the text in _field: true for percent, false for an amount. It follows the
    // segment row and is read by refresh() and apply().
    bool _percent;
    std::optional<Decimal> _maxAmount;
    Texts _texts;
    V1RadioRow* _segments = nullptr;
    QLabel* _label = nullptr;
    QLabel* _suffix = nullptr;
    V1TextInput* _field = nullptr;
};

// The parameters are taken by value so that they live in the coroutine frame. The builder captures
// them by reference, and they must stay valid while the dialog is awaited.
QCoro::Task<std::optional<AdjustmentValue>> showAdjustmentDialog(QWidget* context, AdjustmentPanel::Texts texts,
                                                                 Decimal currentAmount, Decimal currentPercent,
                                                                 std::optional<Decimal> maxAmount) {
    // A percent above zero wins over an amount. With an amount of 20000 and a percent of 5 the
    // dialog opens on the percent segment showing 5; with a percent of 0 it opens on the amount
    // segment with 20000.
    const bool percent = currentPercent > Decimal(0);
    const Decimal initial = percent ? currentPercent : currentAmount;
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        auto* body = new AdjustmentPanel(route, initial, percent, maxAmount);
        // Must come before body->actions() below, which reads the clear label from these texts.
        body->setTexts(texts);
        V1Dialog* dialog =
            makeV1AlertDialog(route, V1AlertOptions{.title = texts.title, .content = body, .actions = body->actions()});
        dialog->setObjectName(QStringLiteral("adjustmentDialog"));
        return dialog;
    };
    // Awaiting here, rather than returning the inner task, keeps build and everything it refers to
    // alive until the dialog has answered.
    co_return co_await showV1Dialog<AdjustmentValue>(context, build);
}

// The value box and keypad shared by the keypad reduction and price dialogs;
// keys that no child takes arrive here. The panel takes the dialog's keys
// for the value it shows, and draws the kit's ring round itself while it
// has them.
class KeypadValuePanel : public QWidget {
public:
    // The value label stays blank until refresh() is called. The builders do that last, once
    // setShowsRaw() has decided how the value is to be displayed.
    KeypadValuePanel(V1DialogRoute& route, const QString& label, const Decimal& initial, bool doubleZero)
        : _route(&route), _entry(KeypadEntry::startingAt(initial)) {
        setFixedWidth(340);
        // The panel itself has to accept focus, by Tab or by click, or typed digits would never
        // reach its keyPressEvent().
        setFocusPolicy(Qt::StrongFocus);
        drawFocusRingWhileFocused(this, this, 6, 4);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        _row = new QHBoxLayout;
        _row->addWidget(moneyDialogLabel(label, this, 15, QFont::DemiBold));
        _value = moneyDialogLabel(QString(), this, 22, QFont::Bold);
        _value->setObjectName(QStringLiteral("keypadValue"));
        _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _value->setMinimumHeight(44);
        // setStyleSheet replaces the sheet that moneyDialogLabel set, so the text colour has to be
        // repeated here along with the border.
        _value->setStyleSheet(
            QStringLiteral("color:#F0F0F0; border:1px solid #9E9E9E; border-radius:4px; padding:0 8px"));
        _row->addWidget(_value, 1);
        column->addLayout(_row);
        // Digits and backspace both go through key_(), the same path as typed keys, so the screen
        // keypad and the keyboard edit one entry by the same rules. Clear changes the entry
        // directly and therefore has to refresh the label itself.
        _keypad = new NumberKeypad([this](const QString& key) { key_(key); }, [this] { key_(QStringLiteral("<")); },
                                   [this] {
                                       keypadClear(_entry);
                                       refresh();
                                   },
                                   doubleZero, this);
        column->addWidget(_keypad);
    }

    // The function is asked again on each refresh(), so it can follow a live control such as the
    // "By %" box. If it isn't set, the value is shown as money.
    void setShowsRaw(std::function<bool()> showsRaw) { _showsRaw = std::move(showsRaw); }
    /// Ctrl+V types the clipboard's digits in order ("," or "." as the point).
    void setTakesPaste(bool takesPaste) { _takesPaste = takesPaste; }
    void setOnSubmit(std::function<void()> onSubmit) { _onSubmit = std::move(onSubmit); }
    // Gives the builder access to the row so that it can add a control to the right of the value
    // box.
    QHBoxLayout* valueRow() const { return _row; }
    // Hands out the live entry, not a copy. Submit reads it at the moment of pressing; code that
    // changes it this way must call refresh() afterwards, or the label shows the old value.
    KeypadEntry& entry() { return _entry; }

    void key_(const QString& key) {
        keypadKey(_entry, key);
        refresh();
    }

    void textInput(const QString& text) {
        keypadTextInput(_entry, text);
        refresh();
    }

    // Raw mode shows the entry exactly as typed, with "0" standing in for an empty one. Otherwise
    // it is parsed and formatted: an entry of "30000" reads "30000" raw and "30.000" as money.
    // Only the label changes, never the entry.
    void refresh() {
        const bool raw = _showsRaw && _showsRaw();
        _value->setText(raw ? (_entry.value.isEmpty() ? QStringLiteral("0") : _entry.value)
                            : fmtMoney(parseRawAmount(_entry.value)));
    }

    // The keypad dialogs' key handling: true when the key was theirs.
    bool handleKeypadKey(QKeyEvent* event) {
        const KeypadKeyAction action = keypadKeyAction(event->key(), event->text(), event->type() == QEvent::KeyPress);
        switch (action.kind) {
            case KeypadKeyAction::Kind::none:
                return false;
            case KeypadKeyAction::Kind::backspace:
                key_(QStringLiteral("<"));
                break;
            case KeypadKeyAction::Kind::cancel:
                if (_route) _route->dismiss();
                break;
            case KeypadKeyAction::Kind::digit:
                key_(action.digit);
                break;
            case KeypadKeyAction::Kind::submit:
                // Submitting may close the dialog, so nothing after this call relies on the route
                // still being open.
                if (_onSubmit) _onSubmit();
                break;
        }
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Paste is tested before the ordinary key handling so that the key combination is taken as
        // a whole. Panels that haven't turned it on fall through to handleKeypadKey().
        if (_takesPaste && event->matches(QKeySequence::Paste)) {
            textInput(QGuiApplication::clipboard()->text());
            event->accept();
            return;
        }
        if (handleKeypadKey(event)) {
            event->accept();
            return;
        }
        // Keys the keypad doesn't know go to the base class, which leaves them unaccepted so that
        // the parent widgets can still handle them.
        QWidget::keyPressEvent(event);
    }

private:
    QPointer<V1DialogRoute> _route;
    KeypadEntry _entry;
    QHBoxLayout* _row = nullptr;
    QLabel* _value = nullptr;
    NumberKeypad* _keypad = nullptr;
    std::function<bool()> _showsRaw;
    std::function<void()> _onSubmit;
    bool _takesPaste = false;
};

// Builds the keypad dialog for discounts and, with isDiscount false, for surcharges. As in the
// typed dialog, a current percent above zero wins over a current amount; with neither set the
// entry starts from 0.
QWidget* makeKeypadDiscountPanel(V1DialogRoute& route, const QString& title, const KeypadDiscountOptions& options) {
    const bool percent = options.currentPercent.value_or(Decimal(0)) > Decimal(0);
    // Dereferencing currentPercent is valid here because percent can only be true when the option
    // holds a value above zero.
    const Decimal initial = percent ? *options.currentPercent : options.currentAmount.value_or(Decimal(0));
    auto* body = new KeypadValuePanel(
        route, pickText(QStringLiteral("Giảm giá"), QStringLiteral("Discount"), QStringLiteral("Réduction")), initial,
        false);
    body->setObjectName(QStringLiteral("keypadDiscountBody"));
    body->setProperty("v1Autofocus", true);
    auto* box = new KitCheckBox(pickText(QStringLiteral("Theo %"), QStringLiteral("By %"), QStringLiteral("En %")), body);
    box->setObjectName(QStringLiteral("keypadDiscountPercent"));
    box->setChecked(percent);
    box->setFont(kitFont(14));
    box->setStyleSheet(QStringLiteral("QCheckBox { color: #F0F0F0; } QCheckBox:focus { color: #F9D134; }"));
    body->valueRow()->addWidget(box);
    // Ticking the box reinterprets the same digits instead of converting them: 10 as an amount
    // becomes 10 percent. Only the display needs refreshing, because submit reads the box itself.
    // Using body as the context ends the connection when the panel is destroyed.
    QObject::connect(box, &QCheckBox::toggled, body, [body] { body->refresh(); });
    body->setShowsRaw([box] { return box->isChecked(); });
    QPointer<V1DialogRoute> guard(&route);
    // Shared by the Save button and the keyboard. The options are copied because the reference
    // belongs to the caller, while body and box are plain pointers that are touched only after the
    // guard has shown the route to be alive and open. A rejected entry gives no value and leaves
    // the dialog open.
    auto submit = [guard, body, box, options] {
        if (!guard || guard->isClosed()) return;
        if (const auto value = submitKeypadAdjustment(body->entry(), box->isChecked(), options.isDiscount,
                                                      options.maxAmount))
            guard->close(*value);
    };
    body->setOnSubmit(submit);
    // Fills the label for the first time, and has to follow setShowsRaw() so that a starting
    // percent isn't formatted as money.
    body->refresh();
    auto* save = new V1Button(moneyDialogSave(), submit);
    save->setObjectName(QStringLiteral("keypadDiscountSave"));
    V1Dialog* dialog = makeV1AlertDialog(route, V1AlertOptions{.title = title, .content = body, .actions = {save}});
    dialog->setObjectName(QStringLiteral("keypadDiscountDialog"));
    return dialog;
}

// Uses the same keypad panel for a unit price. No raw display is set, so the value is formatted as
// money after each key.
QWidget* makePriceKeypadPanel(V1DialogRoute& route, const Decimal& price, const QString& productName) {
    auto* body = new KeypadValuePanel(route, pickText(QStringLiteral("Đơn giá"), QStringLiteral("Price"),
                                                      QStringLiteral("Prix")),
                                      price, true);
    body->setObjectName(QStringLiteral("priceBody"));
    // The panel takes the keys and a pasted price.
    body->setProperty("v1Autofocus", true);
    body->setTakesPaste(true);
    QPointer<V1DialogRoute> guard(&route);
    // The parsed entry is the answer as it stands. Unlike the discount dialog, there is no check
    // here that could refuse it and keep the dialog open, so any limit on the price is up to the
    // caller.
    auto submit = [guard, body] {
        if (guard && !guard->isClosed()) guard->close(parseRawAmount(body->entry().value));
    };
    body->setOnSubmit(submit);
    body->refresh();
    auto* save = new V1Button(moneyDialogSave(), submit);
    save->setObjectName(QStringLiteral("priceSave"));
    const QString title =
        pickText(QStringLiteral("Sửa giá: "), QStringLiteral("Edit price: "), QStringLiteral("Modifier le prix: ")) +
        productName;
    V1Dialog* dialog = makeV1AlertDialog(route, V1AlertOptions{.title = title, .content = body, .actions = {save}});
    dialog->setObjectName(QStringLiteral("priceDialog"));
    return dialog;
}

// Preset surcharges; "Other" asks the keypad and closes with its answer.
class SurchargePanel : public QWidget {
public:
    SurchargePanel(V1DialogRoute& route, const Decimal& amount, const Decimal& percent) : _route(&route) {
        setObjectName(QStringLiteral("surchargeBody"));
        setFixedWidth(420);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* header = new QHBoxLayout;
        header->addStretch(1);  // the frame's title names the dialog
        auto* current = moneyDialogLabel(surchargeCurrentLabel(amount, percent), this, 16, QFont::Bold);
        current->setObjectName(QStringLiteral("surchargeCurrent"));
        header->addWidget(current);
        column->addLayout(header);
        const QString other = pickText(QStringLiteral("Khác"), QStringLiteral("Other"), QStringLiteral("Autre"));
        column->addWidget(
            moneyDialogLabel(pickText(QStringLiteral("Phần trăm"), QStringLiteral("Percent"), QStringLiteral("Pourcent")),
                             this, 13));
        auto* percents = new QGridLayout;
        // Position in a grid three columns wide: row at / 3, column at % 3. The five presets take
        // 0 to 4, so 10% (at = 4) sits in row 1, column 1, and "Other" (at = 5) completes that
        // row.
        int at = 0;
        for (const int p : {1, 2, 3, 5, 10}) {
            auto* button = new V1Button(QString::number(p) + QLatin1Char('%'),
                                        [this, p] { closeWith(AdjustmentValue{Decimal(p), true}); });
            button->setObjectName(QStringLiteral("surchargePercent_%1").arg(p));
            percents->addWidget(button, at / 3, at % 3);
            ++at;
        }
        // A click handler can't await, so the coroutine is started on its own through startGuarded
        // and closes this dialog later, if the keypad gives an answer.
        auto* otherPercent = new V1Button(other, [this] { startGuarded(askOther(true)); });
        otherPercent->setObjectName(QStringLiteral("surchargeOtherPercent"));
        percents->addWidget(otherPercent, at / 3, at % 3);
        column->addLayout(percents);
        column->addWidget(
            moneyDialogLabel(pickText(QStringLiteral("Số tiền"), QStringLiteral("Amount"), QStringLiteral("Montant")),
                             this, 13));
        auto* amounts = new QGridLayout;
        // The amounts have a grid of their own, so the position starts again from 0.
        at = 0;
        for (const int a : {30000, 40000, 50000, 70000, 100000}) {
            auto* button = new V1Button(fmtMoney(Decimal(a)), [this, a] { closeWith(AdjustmentValue{Decimal(a), false}); });
            button->setObjectName(QStringLiteral("surchargeAmount_%1").arg(a));
            amounts->addWidget(button, at / 3, at % 3);
            ++at;
        }
        auto* otherAmount = new V1Button(other, [this] { startGuarded(askOther(false)); });
        otherAmount->setObjectName(QStringLiteral("surchargeOtherAmount"));
        amounts->addWidget(otherAmount, at / 3, at % 3);
        column->addLayout(amounts);
        // Answers with a zero amount rather than dismissing, so the caller can tell removing the
        // surcharge from leaving it unchanged.
        auto* remove = new V1Button(pickText(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer")),
                                    [this] { closeWith(AdjustmentValue{Decimal(0), false}); },
                                    V1ButtonStyle{.gradient = V1Gradient{QColor::fromRgba(0xFF616161),
                                                                         QColor::fromRgba(0xFF424242)}});
        remove->setObjectName(QStringLiteral("surchargeDelete"));
        column->addWidget(remove);
    }

private:
    void closeWith(const AdjustmentValue& value) {
        if (_route && !_route->isClosed()) _route->close(value);
    }

    // Opens the keypad dialog on top of this one. If it is cancelled, the surcharge dialog stays
    // open and another choice can be made; an answer closes both.
    QCoro::Task<> askOther(bool isPercent) {
        // Taken before the await because the panel can be destroyed while the keypad is open.
        // After resuming, it must be checked before any member is used.
        QPointer<SurchargePanel> self(this);
        const QString title = isPercent ? pickText(QStringLiteral("Phụ thu theo %"), QStringLiteral("Surcharge by %"),
                                                   QStringLiteral("Surtaxe en %"))
                                        : pickText(QStringLiteral("Phụ thu số tiền"), QStringLiteral("Surcharge amount"),
                                                   QStringLiteral("Montant de la surtaxe"));
        const KeypadDiscountOptions surcharge{.isDiscount = false};  // named: see scripts/check-await-temporaries
        const auto value = co_await showKeypadDiscountDialog(this, title, surcharge);
        if (!self || !value) co_return;
        // The keypad has its own "By %" box, which starts unticked here. On the percent path the
        // number counts as a percent either way: 7 with the box unticked comes back as (7, false)
        // and is passed on as (7, true). On the amount path the answer is kept as given, so
        // ticking the box there still yields a percent.
        closeWith(isPercent ? AdjustmentValue{value->value, true} : *value);
    }

    QPointer<V1DialogRoute> _route;
};

}  // namespace

// A percent hides the amount: with a percent of 5 and an amount of 30000 only the percentage is
// shown. Values of zero or below count as not set.
QString surchargeCurrentLabel(const Decimal& amount, const Decimal& percent) {
    if (percent > Decimal(0)) return fmtMoney(percent) + QLatin1Char('%');
    if (amount > Decimal(0)) return fmtMoney(amount);
    return QStringLiteral("0");
}

// Supplies the invoice wording and leaves the rest to showAdjustmentDialog; the texts are listed
// in the field order of AdjustmentPanel::Texts.
QCoro::Task<std::optional<AdjustmentValue>> showDiscountDialog(QWidget* context, Decimal currentAmount,
                                                               Decimal currentPercent, std::optional<Decimal> maxAmount) {
    AdjustmentPanel::Texts texts{
        pickText(QStringLiteral("Giảm giá hóa đơn"), QStringLiteral("Reduce invoice amount"),
                 QStringLiteral("Réduire le montant de la facture")),
        pickText(QStringLiteral("Số tiền giảm"), QStringLiteral("Discount amount"), QStringLiteral("Montant de la remise")),
        pickText(QStringLiteral("Phần trăm giảm"), QStringLiteral("Discount percent"),
                 QStringLiteral("Pourcentage de remise")),
        pickText(QStringLiteral("Bỏ giảm giá"), QStringLiteral("Clear discount"), QStringLiteral("Supprimer la remise"))};
    co_return co_await showAdjustmentDialog(context, std::move(texts), currentAmount, currentPercent,
                                            std::move(maxAmount));
}

// The unit price takes the place of the panel's maximum amount. Both it and the typed discount are
// per unit, so the line's quantity plays no part here.
QCoro::Task<std::optional<AdjustmentValue>> showLineDiscountDialog(QWidget* context, Decimal currentAmount,
                                                                   Decimal currentPercent, QString productName,
                                                                   std::optional<Decimal> unitPrice) {
    AdjustmentPanel::Texts texts{
        pickText(QStringLiteral("Giảm giá: "), QStringLiteral("Discount: "), QStringLiteral("Remise: ")) + productName,
        pickText(QStringLiteral("Số tiền giảm / đơn vị"), QStringLiteral("Discount amount / unit"),
                 QStringLiteral("Montant de la remise / unité")),
        pickText(QStringLiteral("Phần trăm giảm"), QStringLiteral("Discount percent"),
                 QStringLiteral("Pourcentage de remise")),
        pickText(QStringLiteral("Bỏ giảm giá"), QStringLiteral("Clear discount"), QStringLiteral("Supprimer la remise"))};
    co_return co_await showAdjustmentDialog(context, std::move(texts), currentAmount, currentPercent,
                                            std::move(unitPrice));
}

// Not a coroutine itself: it can return the inner task directly because the title and the options
// are passed by value and don't depend on this call's locals.
QCoro::Task<std::optional<AdjustmentValue>> showKeypadDiscountDialog(QWidget* context, QString title) {
    return showKeypadDiscountDialog(context, std::move(title), KeypadDiscountOptions{});
}

QCoro::Task<std::optional<AdjustmentValue>> showKeypadDiscountDialog(QWidget* context, QString title,
                                                                     KeypadDiscountOptions options) {
    // The references point into this coroutine's frame, which lasts until the await below
    // completes.
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        return makeKeypadDiscountPanel(route, title, options);
    };
    co_return co_await showV1Dialog<AdjustmentValue>(context, build);
}

QCoro::Task<std::optional<AdjustmentValue>> showSurchargeDialog(QWidget* context, Decimal currentAmount,
                                                                Decimal currentPercent) {
    // The frame gets no action buttons, because the presets, "Other" and Delete all sit in the
    // panel and close the route from there.
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        auto* body = new SurchargePanel(route, currentAmount, currentPercent);
        V1Dialog* dialog = makeV1AlertDialog(route, V1AlertOptions{.title = pickText(QStringLiteral("Phụ thu"),
                                                                                     QStringLiteral("Surcharge"),
                                                                                     QStringLiteral("Surtaxe")),
                                                                   .content = body});
        dialog->setObjectName(QStringLiteral("surchargeDialog"));
        return dialog;
    };
    co_return co_await showV1Dialog<AdjustmentValue>(context, build);
}

QCoro::Task<std::optional<Decimal>> showPriceDialog(QWidget* context, Decimal currentPrice, QString productName) {
    V1DialogBuilder build = [&](V1DialogRoute& route) -> QWidget* {
        return makePriceKeypadPanel(route, currentPrice, productName);
    };
    // The type named here matches the Decimal that the price panel closes its route with; the two
    // have to be changed together.
    co_return co_await showV1Dialog<Decimal>(context, build);
}

}  // namespace vyk
