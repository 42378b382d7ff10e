/*
 * Builds one column of widgets (summary rows, amount, action buttons, held-sale chips) and redraws
 * it in place from the NormalSaleView handed to apply(). The constructor creates a hidden button
 * for each entry of kTotalsButtons; apply() then labels, shows and places the ones the view
 * contains. Presses leave through the press callback, while resume and remove go straight to the
 * chips. A button may stand in the grid inside a lock badge, so code that needs its place there
 * asks slot(), not button().
 */
#include "ui/screens/pos/normal_sale_totals.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/pos_theme.h"
#include "ui/screens/pos/held_sale_chips.h"
#include "ui/widgets/counter_lock_marks.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

// The order matters: apply() fills each grid row from the left in this order. The constructor
// creates buttons for these entries alone, so button() returns null for a value left out here.
constexpr NormalSaleButton kTotalsButtons[] = {
    NormalSaleButton::pay,       NormalSaleButton::printQr, NormalSaleButton::printPast,
    NormalSaleButton::save,      NormalSaleButton::newInvoice, NormalSaleButton::pause,
    NormalSaleButton::remove,    NormalSaleButton::closePast,  NormalSaleButton::saveAndPrint,
};

}  // namespace

NormalSaleTotals::NormalSaleTotals(std::function<void(NormalSaleButton)> press,
                                   std::function<void(const QString&)> resume,
                                   std::function<void(const QString&)> remove, QWidget* parent,
                                   ProviderContainer* container)
    : QWidget(parent), _press(std::move(press)), _container(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("pos-totals-card"));
    _card->setAttribute(Qt::WA_StyledBackground);
    _card->setStyleSheet(QStringLiteral("#pos-totals-card { background: #1B1B1B; border: 1px solid #3A3A3A; "
                                        "border-radius: 4px; } QLabel { color: #E0E0E0; }"));
    auto* cardColumn = new QVBoxLayout(_card);
    cardColumn->setContentsMargins(8, 6, 8, 6);
    cardColumn->setSpacing(2);
    _rows = new QGridLayout;
    _rows->setHorizontalSpacing(6);
    _rows->setVerticalSpacing(2);
    cardColumn->addLayout(_rows);
    // The counter's seller line goes here (it takes no room outside counter mode).
    _sellerLine = new QWidget(_card);
    _sellerLine->setObjectName(QStringLiteral("counter-seller-slot"));
    (new QVBoxLayout(_sellerLine))->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(_sellerLine);
    // A large amount is drawn smaller to fit the card's width, never cut;
    // money in the money style: figures of equal width, so the amount does
    // not jump about as it changes.
    _amount = new KitElidedLabel(QString(), moneyStyle(26).font, QColor(0xFF, 0xD5, 0x4F), _card, Qt::AlignRight);
    _amount->setObjectName(QStringLiteral("pos-amount"));
    _amount->setMinimumPixelSize(8);
    _amount->setTabularFigures(true);
    cardColumn->addWidget(_amount);
    column->addWidget(_card);

    _actions = new QGridLayout;
    _actions->setSpacing(5);
    column->addLayout(_actions);
    for (NormalSaleButton which : kTotalsButtons) {
        V1ButtonStyle style;
        style.height = which == NormalSaleButton::pay ? 52 : 40;
        style.minWidth = 60;
        style.fontSize = which == NormalSaleButton::pay ? 17 : 13;
        // A long label (French above all) is drawn smaller, then on two
        // lines, before it is cut with its whole text as tooltip.
        style.minFontSize = 11;
        style.maxLines = 2;
        style.fontWeight = which == NormalSaleButton::pay ? QFont::Bold : QFont::Normal;
        if (which == NormalSaleButton::pay) style.gradient = pos_palette::kPayNormalGradient();
        if (which == NormalSaleButton::save || which == NormalSaleButton::saveAndPrint) style.gradient = pos_palette::kSaveGradient();
        if (which == NormalSaleButton::remove) style.gradient = pos_palette::kDeleteGradient();
        auto* b = new V1Button(QString(), {}, style, this);
        if (which == NormalSaleButton::pay) b->setObjectName(QStringLiteral("pos-pay-button"));
        // Hidden until apply() finds the button in a view; shownButtons() leaves hidden ones out.
        b->hide();
        _buttons[which] = b;
    }
    _chips = new HeldSaleChips(std::move(resume), std::move(remove), this);
    column->addWidget(_chips);
    column->addStretch(1);
}

V1Button* NormalSaleTotals::button(NormalSaleButton which) const {
    const auto found = _buttons.find(which);
    return found == _buttons.end() ? nullptr : found->second;
}

// Once apply() has made a badge, the badge is the grid's item, and indexOf() on the bare button
// would find nothing.
QWidget* NormalSaleTotals::slot(NormalSaleButton which) const {
    const auto found = _badges.find(which);
    return found == _badges.end() ? static_cast<QWidget*>(button(which)) : found->second;
}

QList<QWidget*> NormalSaleTotals::shownButtons() const {
    // In reading order: row by row, each row from the left.
    std::vector<std::pair<std::pair<int, int>, QWidget*>> placed;
    for (NormalSaleButton which : kTotalsButtons) {
        V1Button* b = button(which);
        // isHidden() asks about the button itself, so the answer also holds while the panel's
        // window is not on screen; isVisible() would then be false throughout.
        if (!b || b->isHidden()) continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        if (const int at = _actions->indexOf(slot(which)); at >= 0)
            _actions->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
        placed.push_back({{row, column}, b});
    }
    // Pairs compare by row first, then by column: (0,1) comes before (1,0). Equal places keep the
    // order of kTotalsButtons.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> shown;
    for (const auto& [where, b] : placed) shown << b;
    return shown;
}

// What an earlier view showed and this one lacks has to be hidden here. Summary row widgets are
// added but not removed: after a view of five rows, one of three updates the first three and hides
// the other two for later use.
void NormalSaleTotals::apply(const NormalSaleView& view) {
    // Summary rows: labels and values updated in place, rows added or hidden.
    while (_rowLabels.size() < static_cast<int>(view.summaryRows.size())) {
        const int row = static_cast<int>(_rowLabels.size());
        auto* label = new QLabel(_card);
        // Values line up in their column: the money style's equal figures.
        auto* value = new KitElidedLabel(QString(), moneyStyle(13, QFont::Normal).font, QColor(0xE0, 0xE0, 0xE0), _card,
                                         Qt::AlignRight);
        value->setTabularFigures(true);
        value->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        value->setObjectName(QStringLiteral("pos-totals-value"));
        label->setFont(kitFont(13));
        _rows->addWidget(label, row, 0);
        _rows->addWidget(value, row, 1);
        _rowLabels << label;
        _rowValues << value;
    }
    for (int i = 0; i < _rowLabels.size(); ++i) {
        const bool shown = i < static_cast<int>(view.summaryRows.size());
        _rowLabels[i]->setVisible(shown);
        _rowValues[i]->setVisible(shown);
        if (!shown) continue;
        _rowLabels[i]->setText(view.summaryRows[static_cast<std::size_t>(i)].label);
        _rowValues[i]->setText(view.summaryRows[static_cast<std::size_t>(i)].value);
    }
    _amount->setText(view.amountText);

    // Action rows: the shown buttons of each row share it.
    while (QLayoutItem* item = _actions->takeAt(0)) delete item;
    // Next free column of each row. View rows count from 1, so index 0 stays unused and a row must
    // be 1 or 2.
    int columns[3] = {0, 0, 0};
    for (NormalSaleButton which : kTotalsButtons) {
        V1Button* b = button(which);
        const NormalSaleButtonView* shown = view.button(which);
        // The badge is hidden along with its button, or an empty lock mark would keep its place on
        // show.
        if (!shown) {
            b->hide();
            slot(which)->hide();
            continue;
        }
        // A badge is made at most once per button and kept for later views, hence the look into
        // the map. Without a container no badge is made.
        if (!shown->lockKey.isEmpty() && _container && !_badges.count(which))
            _badges[which] = new CounterLockBadge(*_container, shown->lockKey, b, Qt::white, this);
        b->setText(shown->label);
        const NormalSaleButton pressed = which;
        // Set again at each call, since the enabled state may differ: a disabled button gets an
        // empty handler and does not reach _press.
        b->setOnPressed(shown->enabled ? V1Button::Handler([this, pressed] { _press(pressed); }) : V1Button::Handler());
        QWidget* placed = slot(which);
        // The grid counts from 0: the second button of view row 2 finds columns[2] at 1 and lands
        // in cell (1,1). Emptying the grid above deleted its items but not the widgets, so they
        // can be added again.
        _actions->addWidget(placed, shown->row - 1, columns[shown->row]++);
        b->show();
        placed->show();
    }
    _chips->setChips(view.heldChips);
}

// The slot becomes the line's parent and deletes it with the panel. A second call adds another
// line below the first.
void NormalSaleTotals::setSellerLine(QWidget* line) {
    line->setParent(_sellerLine);
    _sellerLine->layout()->addWidget(line);
}

}  // namespace vyk
