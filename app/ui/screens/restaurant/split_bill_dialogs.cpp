/*
 * Builds three modal dialogs for splitting a restaurant bill: a choice of method, an equal split
 * between guests, and a pick of quantities per item. The dialog functions are coroutines that hand
 * a builder to showV1Dialog, wait for the route to close, and return what a button passed to it.
 * The equal split keeps its numbers in a SplitEqualState inside the body widget, while the item
 * pick shares one ItemPickCounts between its rows and the confirm button. In both, a press changes
 * the state first and then runs a refresh that rewrites the labels and rebinds the button
 * handlers. Nothing here changes the caller's order, since the dialogs work on copies.
 */
#include "ui/screens/restaurant/split_bill_dialogs.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "application/restaurant/item_pick_counts.h"
#include "core/error_handling.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

QString splitBillTitle() {
    // The texts go to pickText in the order Vietnamese, English, French; swapping them would show
    // the wrong language.
    return pickText("Chia tiền", "Split bill", "Partager l’addition");
}

// Drops a lone zero decimal so whole quantities read as integers: "2.0" becomes "2", while "1.5"
// stays as it is.
QString splitQuantityText(const Decimal& quantity) {
    QString text = quantity.toString();
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text;
}

// The fixed width of 40 overrides the style's minimum of 34, so plus and minus buttons line up
// whatever their caption. Callers may pass nullptr as press and bind a handler later through
// setOnPressed.
V1Button* splitStepButton(const QString& caption, std::function<void()> press, QWidget* parent) {
    V1ButtonStyle style;
    style.height = 34;
    style.minWidth = 34;
    style.fontSize = 18;
    auto* button = new V1Button(caption, std::move(press), style, parent);
    button->setFixedWidth(40);
    return button;
}

KitElidedLabel* splitLabel(const QString& text, qreal size, QWidget* parent, QFont::Weight weight = QFont::Normal,
                           Qt::Alignment alignment = Qt::AlignLeft) {
    return new KitElidedLabel(text, kitFont(size, weight), Qt::white, parent, alignment);
}

// The equal split's body: guests row, the share's lines and totals.
class SplitEqualBody : public QWidget {
public:
    // Both arguments are moved into _state, so the labels below must read the table and customer
    // names from _state and not from order, which is moved-from by then.
    SplitEqualBody(SaleDocument order, SplitEqualState::ShareBuilder buildShare)
        : _state(std::move(order), std::move(buildShare)) {
        setMinimumWidth(420);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* who = new QHBoxLayout;
        who->addWidget(splitLabel(_state.tableName(), 15, this, QFont::DemiBold));
        who->addWidget(splitLabel(_state.customerName(), 14, this, QFont::Normal, Qt::AlignRight), 1);
        column->addLayout(who);
        auto* ways = new QHBoxLayout;
        ways->setSpacing(6);
        ways->addWidget(splitLabel(pickText("Số khách", "Num. guest", "Nombre de client") + QStringLiteral(": "), 14, this));
        // Created without a handler because refresh() binds or removes it depending on canMinus().
        _minus = splitStepButton(QStringLiteral("−"), nullptr, this);
        _minus->setObjectName(QStringLiteral("split-equal-minus"));
        _ways = splitLabel(QString(), 17, this, QFont::Bold, Qt::AlignCenter);
        _ways->setFixedWidth(36);
        // Plus keeps this one handler for the life of the body; no upper limit on the number of
        // guests is checked here.
        auto* plus = splitStepButton(QStringLiteral("+"), [this] {
            _state.plus();
            refresh();
        }, this);
        plus->setObjectName(QStringLiteral("split-equal-plus"));
        ways->addWidget(_minus);
        ways->addWidget(_ways);
        ways->addWidget(plus);
        _each = splitLabel(QString(), 15, this, QFont::Bold, Qt::AlignRight);
        ways->addWidget(_each, 1);
        column->addLayout(ways);
        _lines = new KitElidedLabel(QString(), kitFont(13), QColor::fromRgba(0xFFDDDDDD), this);
        _rows = new QVBoxLayout;
        _rows->setSpacing(2);
        column->addLayout(_rows);
        _totals = new QVBoxLayout;
        _totals->setSpacing(2);
        column->addLayout(_totals);
        // Must come last: refresh() dereferences the buttons, labels and layouts created above.
        refresh();
    }

    // Gives the dialog's print buttons access to the live state, so they read the share as it is
    // when pressed.
    SplitEqualState& state() { return _state; }

    // Brings the whole body in line with _state. It has to run after each change of the number of
    // guests, because the share's lines and totals are rebuilt from scratch and not updated in
    // place.
    void refresh() {
        // The handler is bound again on each refresh, so minus has one just while canMinus() holds
        // and cannot take the count below what the state permits.
        _minus->setOnPressed(_state.canMinus() ? std::function<void()>([this] {
            _state.minus();
            refresh();
        })
                                               : nullptr);
        _ways->setText(QString::number(_state.ways()));
        _each->setText(_state.amountEach());
        clear(_rows);
        clear(_totals);
        addRow(_rows, {pickText("Tên sản phẩm", "Product name", "Nom du produit"), QStringLiteral("SL"),
                       pickText("Đơn giá", "Price", "Prix"), pickText("Thành tiền", "Amount", "Montant")},
               true);
        // The reference is read within this call, and nothing below changes _state, so the rows
        // and the totals describe the same share.
        const SaleDocument& share = _state.share();
        for (const SaleLine& line : share.details) {
            addRow(_rows, {line.productName, splitQuantityText(line.quantity), fmtMoney(line.price), fmtMoney(line.amount)},
                   false);
        }
        addTotal(pickText("Tổng hàng", "Total Amount", "Somme totale"), fmtMoney(share.totalAmount), false);
        addTotal(pickText("Giảm giá SP", "Product reduction", "Remise produit"), fmtMoney(share.reductionAmount),
                 false);
        addTotal(pickText("VAT", "GST", "TVA"), fmtMoney(share.taxAmount), false);
        addTotal(pickText("Thành tiền", "Amount", "Montant"), fmtMoney(share.amount), true);
    }

private:
    // Empties a layout for refilling. takeAt() hands the item over to the caller, so it is deleted
    // here, but deleting an item does not delete its widget. The widgets are children of the body
    // and would stay on screen without deleteLater(), which removes them once control is back in
    // the event loop.
    static void clear(QVBoxLayout* layout) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) widget->deleteLater();
            if (QLayout* inner = item->layout()) {
                while (QLayoutItem* part = inner->takeAt(0)) {
                    if (part->widget()) part->widget()->deleteLater();
                    delete part;
                }
            }
            delete item;
        }
    }
    // Adds one table row. The cells sit in a single row widget that owns them, so clear() removes
    // the row by deleting that widget.
    void addRow(QVBoxLayout* into, const QStringList& cells, bool header) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // Indexed by cell position, so cells may hold at most four entries. The shares add up to
        // 10, which gives the product name about half the row and the quantity about a tenth. The
        // header uses the same shares, which keeps the columns roughly aligned without a grid.
        const int stretch[] = {5, 1, 2, 2};
        for (int i = 0; i < cells.size(); ++i) {
            auto* cell = new KitElidedLabel(cells[i], kitFont(13, header ? QFont::DemiBold : QFont::Normal),
                                            header ? QColor::fromRgba(0xFFB5B5B5) : QColor(Qt::white), row,
                                            i == 0 ? Qt::AlignLeft : Qt::AlignRight);
            line->addWidget(cell, stretch[i]);
        }
        into->addWidget(row);
    }
    // Label and value get equal stretch, so the values end at the right edge. The row always goes
    // into _totals, which refresh() clears beforehand.
    void addTotal(const QString& label, const QString& value, bool bold) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new KitElidedLabel(label, kitFont(13, bold ? QFont::Bold : QFont::Normal), Qt::white, row), 1);
        line->addWidget(new KitElidedLabel(value, kitFont(13, bold ? QFont::Bold : QFont::Normal), Qt::white, row,
                                           Qt::AlignRight),
                        1);
        _totals->addWidget(row);
    }

    SplitEqualState _state;
    // These pointers do not own anything: the widgets belong to the body through Qt's parent
    // chain, and the row layouts are adopted by the column in the constructor.
    V1Button* _minus = nullptr;
    KitElidedLabel* _ways = nullptr;
    KitElidedLabel* _each = nullptr;
    KitElidedLabel* _lines = nullptr;
    QVBoxLayout* _rows = nullptr;
    QVBoxLayout* _totals = nullptr;
};

}  // namespace

// Resolves to the method whose button was pressed, or to an empty optional when the dialog ends
// without a choice.
QCoro::Task<std::optional<SplitMethod>> showSplitMethodDialog(QWidget* context) {
    auto builder = [](V1DialogRoute& route) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        V1ButtonStyle style;
        style.height = 48;
        style.fontSize = 16;
        // Closing the route with a SplitMethod is what ends the wait below; the value's type
        // matches the one showV1Dialog is asked for.
        auto* equal = new V1Button(pickText("Chia đều", "Equal splitting", "Division à parts égales"),
                                   [&route] { route.close(SplitMethod::equal); }, style, body);
        auto* byItem = new V1Button(pickText("Chia theo món", "Split by items", "Partager par plat"),
                                    [&route] { route.close(SplitMethod::byItem); }, style, body);
        equal->setObjectName(QStringLiteral("split-method-equal"));
        byItem->setObjectName(QStringLiteral("split-method-by-item"));
        body->setMinimumWidth(320);
        column->addWidget(equal);
        column->addWidget(byItem);
        return makeV1AlertDialog(route, V1AlertOptions{.title = splitBillTitle(), .content = body});
    };
    co_return co_await showV1Dialog<SplitMethod>(context, builder);
}

// Resolves to true when Pay is pressed and to false when the dialog ends without a value. The
// caller learns neither the number of guests nor the share, as just the yes or no comes back.
QCoro::Task<bool> showSplitEqualDialog(QWidget* context, SaleDocument order, SplitEqualState::ShareBuilder buildShare,
                                       bool mayPay, std::function<QCoro::Task<void>(SaleDocument)> printOne,
                                       std::function<QCoro::Task<void>(SaleDocument, int)> printAll) {
    auto builder = [order, buildShare, mayPay, printOne, printAll](V1DialogRoute& route) -> QWidget* {
        auto* body = new SplitEqualBody(order, buildShare);
        body->setObjectName(QStringLiteral("split-equal-body"));
        QList<QWidget*> actions;
        // Each action depends on its argument: without mayPay there is no pay button, and an empty
        // printOne or printAll leaves its button out.
        if (mayPay) {
            V1ButtonStyle style;
            style.gradient = pos_palette::kPayGradient();
            auto* pay = new V1Button(pickText("Thanh toán", "Pay", "Payer"), [&route] { route.close(true); }, style);
            pay->setObjectName(QStringLiteral("split-equal-pay"));
            actions << pay;
        }
        if (printOne) {
            // Printing starts a task and leaves the dialog open, so several prints can follow one
            // another. The share is passed by value, so a later plus or minus does not alter a
            // print already started.
            auto* print = new V1Button(pickText("In", "Print", "Imprimer"),
                                       [body, printOne] { startGuarded(printOne(body->state().share())); });
            print->setObjectName(QStringLiteral("split-equal-print"));
            actions << print;
        }
        if (printAll) {
            auto* all = new V1Button(pickText("In tất cả", "Print all", "Impr. tout"), [body, printAll] {
                // Passes one share and the number of guests; repeating the share for each guest is
                // left to printAll.
                startGuarded(printAll(body->state().share(), body->state().ways()));
            });
            all->setObjectName(QStringLiteral("split-equal-print-all"));
            actions << all;
        }
        return makeV1AlertDialog(route, V1AlertOptions{.title = splitBillTitle(), .content = body, .actions = actions});
    };
    const std::optional<bool> pay = co_await showV1Dialog<bool>(context, builder);
    // An empty optional means the dialog was left without pressing Pay, which counts as not
    // paying.
    co_return pay.value_or(false);
}

// Resolves to the picked lines on confirm, or to an empty optional on cancel. The row index ties
// everything together: it selects the line in order.details and its count in ItemPickCounts, which
// is built from the same order.
QCoro::Task<std::optional<std::vector<LinePick>>> showItemPickDialog(QWidget* context, SaleDocument order,
                                                                     QString title, QString confirmLabel) {
    auto builder = [order, title, confirmLabel](V1DialogRoute& route) -> QWidget* {
        // Shared ownership is needed because the button handlers use the counts long after this
        // builder has returned.
        auto counts = std::make_shared<ItemPickCounts>(order);
        auto* scroll = new QScrollArea;
        // The frame draws no focus: Tab goes to the controls it holds.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // Allows 56 pixels a line plus 8, capped at 360: three lines give 176, while seven would
        // give 400 and so get 360 and scroll.
        scroll->setMinimumSize(420, std::min<int>(360, 56 * static_cast<int>(order.details.size()) + 8));
        auto* list = new QWidget;
        list->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 8, 0);
        column->setSpacing(4);
        // Created before the rows although it is placed after them, because each row's first
        // update already calls refreshConfirm.
        auto* confirm = new V1Button(confirmLabel, nullptr);
        confirm->setObjectName(QStringLiteral("item-pick-confirm"));
        // Confirm has a handler just while canConfirm() holds. The picks are read at the moment of
        // the press, not when the handler is bound.
        auto refreshConfirm = [confirm, counts, &route] {
            confirm->setOnPressed(counts->canConfirm() ? std::function<void()>([counts, &route] {
                route.close(counts->picks());
            })
                                                       : nullptr);
        };
        for (std::size_t row = 0; row < order.details.size(); ++row) {
            const SaleLine& line = order.details[row];
            auto* item = new QWidget(list);
            auto* itemRow = new QHBoxLayout(item);
            itemRow->setContentsMargins(0, 2, 0, 2);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(splitLabel(line.productName, 14, item, QFont::DemiBold));
            texts->addWidget(new KitElidedLabel(pickText("Hiện có: ", "Currently: ", "Actuellement : ") +
                                                    splitQuantityText(line.quantity),
                                                kitFont(12), QColor::fromRgba(0xFFB5B5B5), item));
            itemRow->addLayout(texts, 1);
            auto* count = splitLabel(QStringLiteral("0"), 16, item, QFont::Bold, Qt::AlignCenter);
            count->setFixedWidth(36);
            auto* minus = splitStepButton(QStringLiteral("−"), nullptr, item);
            auto* plus = splitStepButton(QStringLiteral("+"), nullptr, item);
            // The row index makes the names unique even when two lines hold the same product; the
            // first row's button is "item-pick-minus-0".
            minus->setObjectName(QStringLiteral("item-pick-minus-%1").arg(row));
            plus->setObjectName(QStringLiteral("item-pick-plus-%1").arg(row));
            // The row's refresh lives as long as the row; its buttons hold it weakly.
            auto update = std::make_shared<std::function<void()>>();
            // The function stored in update must not capture update itself, or it would own itself
            // and never be freed. The handlers lock the weak pointer, which also keeps the
            // function alive while it runs.
            std::weak_ptr<std::function<void()>> weakUpdate = update;
            // The slot does nothing; its captured copy is the strong reference that outlives this
            // loop pass. It is released together with the connection when the row is destroyed.
            QObject::connect(item, &QObject::destroyed, item, [update] {});
            *update = [=] {
                // One pass shows the new count, then binds or removes both step handlers. The
                // confirm button comes last, since a change in one row can decide whether there is
                // something to confirm.
                count->setText(QString::number(counts->count(row)));
                minus->setOnPressed(counts->canMinus(row) ? std::function<void()>([=] {
                    counts->minus(row);
                    if (auto again = weakUpdate.lock()) (*again)();
                })
                                                          : nullptr);
                plus->setOnPressed(counts->canPlus(row) ? std::function<void()>([=] {
                    counts->plus(row);
                    if (auto again = weakUpdate.lock()) (*again)();
                })
                                                        : nullptr);
                refreshConfirm();
            };
            (*update)();
            itemRow->addWidget(minus);
            itemRow->addWidget(count);
            itemRow->addWidget(plus);
            column->addWidget(item);
        }
        // Takes up the spare height so that a few rows stay together at the top.
        column->addStretch(1);
        scroll->setWidget(list);
        auto* cancel = new V1Button(pickText("Hủy", "Cancel", "Annuler"), [&route] { route.dismiss(); });
        // The rows have already done this through their updates, but an order without lines has no
        // rows, and confirm would then not be set from the counts at all.
        refreshConfirm();
        return makeV1AlertDialog(route, V1AlertOptions{.title = title, .content = scroll, .actions = {cancel, confirm}});
    };
    co_return co_await showV1Dialog<std::vector<LinePick>>(context, builder);
}

}  // namespace vyk
