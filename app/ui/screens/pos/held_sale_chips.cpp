/*
 * Shows the paused invoices as a wrapping list of painted chips and turns taps and keys into the
 * resume and remove callbacks. setChips() feeds the model, the delegate paints each row, and the
 * id kept under the user role leads from a row back to its invoice. Painting and hit testing share
 * crossRect(), so the cross answers where it is drawn. The callbacks may lead to setChips() again,
 * which is why ids are copied before they are called. The widget sets its own height from the
 * wrapped contents after each change of chips or width.
 */
#include "ui/screens/pos/held_sale_chips.h"
#include "ui/widgets/kit_abstract_button.h"
#include "ui/widgets/work_focus_keeper.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vyk {

class HeldChipsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list: a valid parent has no children.
        return parent.isValid() ? 0 : static_cast<int>(_chips.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const HeldChipView& chip = _chips[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return chip.label;
        if (role == Qt::UserRole) return chip.id;
        return {};
    }
    void setChips(const std::vector<HeldChipView>& chips) {
        bool same = chips.size() == _chips.size();
        for (std::size_t i = 0; same && i < chips.size(); ++i)
            same = chips[i].id == _chips[i].id && chips[i].label == _chips[i].label;
        // A reset makes the view drop its current index and scroll position, so the same ids and
        // labels in the same order leave the model alone.
        if (same) return;
        beginResetModel();
        _chips = chips;
        endResetModel();
    }

private:
    std::vector<HeldChipView> _chips;
};

namespace {

constexpr int kChipHeight = 30;
constexpr int kChipCross = 18;

class HeldChipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int text = option.fontMetrics.horizontalAdvance(index.data().toString());
        // Text plus 44 px. A 60 px label gives an item of 104 by 36; paint() insets it to a chip
        // of 100 by 30 and leaves 66 px for the text, 6 more than it needs. Change these numbers
        // together with those in paint() and crossRect().
        return QSize(text + 16 + kChipCross + 10, kChipHeight + 6);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect chip = option.rect.adjusted(2, 3, -2, -3);
        const bool focused = option.state & QStyle::State_HasFocus;
        QPainterPath path;
        path.addRoundedRect(chip, 14, 14);
        painter->fillPath(path, QColor::fromRgb(0x3A, 0x3A, 0x3A));
        painter->setPen(QPen(focused ? QColor(0x0A, 0x84, 0xFF) : QColor(0x66, 0x66, 0x66), focused ? 2 : 1));
        painter->drawPath(path);
        painter->setPen(Qt::white);
        // The right inset ends the text where the cross begins: in a 104 px item the text covers
        // pixels 12 to 77 and the cross starts at 78.
        painter->drawText(chip.adjusted(10, 0, -(kChipCross + 6), 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data().toString());
        const QRect cross = HeldSaleChips::crossRect(option.rect);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xC6, 0x28, 0x28));
        painter->drawEllipse(cross);
        painter->setPen(QPen(Qt::white, 1.6));
        const QRect inner = cross.adjusted(5, 5, -5, -5);
        painter->drawLine(inner.topLeft(), inner.bottomRight());
        painter->drawLine(inner.topRight(), inner.bottomLeft());
        painter->restore();
    }
};

}  // namespace

HeldSaleChips::HeldSaleChips(std::function<void(const QString&)> resume, std::function<void(const QString&)> remove,
                             QWidget* parent)
    : QListView(parent), _model(new HeldChipsModel(this)), _resume(std::move(resume)), _remove(std::move(remove)) {
    setObjectName(QStringLiteral("held-chips"));
    setModel(_model);
    setItemDelegate(new HeldChipDelegate(this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Chips are as wide as their labels, so one measured size can't stand for the others.
    setUniformItemSizes(false);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(kKitControlFocus);
    setStyleSheet(QStringLiteral("QListView { background: transparent; outline: none; }"));
    hide();
}

void HeldSaleChips::setChips(const std::vector<HeldChipView>& chips) {
    // The list is rebuilt under the keys (a chip resumed by Enter goes):
    // they stay on a chip, the one now in its place, or, with no chip left,
    // go back to where the cashier types, so the next Enter or scan lands
    // there and never on an empty list.
    const bool hadKeys = hasFocus();
    // Read before the model resets, since the reset clears the current index.
    const int row = currentIndex().row();
    _model->setChips(chips);
    if (hadKeys && chips.empty()) {
        // Done before the list is hidden below, because Qt moves the focus on by itself when a
        // focused widget hides.
        if (WorkFocusKeeper* keeper = WorkFocusKeeper::of(this)) keeper->focusWork();
    } else if (hadKeys && !currentIndex().isValid()) {
        // With row 2 of three chips gone, two remain and the clamp picks row 1; no earlier row
        // (-1) becomes 0. The list can't be empty here, so the upper bound is never below zero.
        setCurrentIndex(_model->index(std::clamp(row, 0, _model->rowCount() - 1), 0));
    }
    setVisible(!chips.empty());
    fitHeight();
}

int HeldSaleChips::chipCount() const { return _model->rowCount(); }

QRect HeldSaleChips::crossRect(const QRect& chip) {
    // Same insets as the painted chip. For an item of 104 by 36 at the origin the cross is 18 px
    // square at (78, 8).
    const QRect inner = chip.adjusted(2, 3, -2, -3);
    return QRect(inner.right() - kChipCross - 5, inner.center().y() - kChipCross / 2, kChipCross, kChipCross);
}

QString HeldSaleChips::idAt(const QModelIndex& index) const {
    return index.isValid() ? index.data(Qt::UserRole).toString() : QString();
}

void HeldSaleChips::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    // Copied now: a callback may rebuild the list and leave the index stale.
    const QString id = idAt(index);
    if (crossRect(visualRect(index)).contains(event->position().toPoint())) {
        if (_remove) _remove(id);
    } else if (_resume) {
        _resume(id);
    }
}

void HeldSaleChips::keyPressEvent(QKeyEvent* event) {
    const QString id = idAt(currentIndex());
    if (!id.isEmpty() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                          event->key() == Qt::Key_Space)) {
        // The sale resumed goes on where the cashier types: the keys go
        // back to the search before the list is rebuilt under them.
        if (WorkFocusKeeper* keeper = WorkFocusKeeper::of(this)) keeper->focusWork();
        if (_resume) _resume(id);
        // Returning without the base handler leaves the event accepted, so it does not travel on
        // to the parent.
        return;
    }
    // Unlike resuming, deleting leaves the keys in the list; setChips() then moves them to the
    // chip that takes the place.
    if (!id.isEmpty() && event->key() == Qt::Key_Delete) {
        if (_remove) _remove(id);
        return;
    }
    // Enter on the list with no chip under the keys is the list's own: it
    // never goes on to the screen's Enter (which pays).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QListView::keyPressEvent(event);
}

void HeldSaleChips::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // A new width changes how the chips wrap, and so the height.
    fitHeight();
}

QSize HeldSaleChips::sizeHint() const {
    return QSize(200, std::max(kChipHeight + 6, contentsSize().height() + 4));
}

void HeldSaleChips::fitHeight() {
    // After a model reset the view lays out later; forcing it now makes contentsSize() current.
    doItemsLayout();
    const int wanted = std::max(kChipHeight + 6, contentsSize().height() + 4);
    // Contents of 108 px (three lines of 36) give 112. The cap is 5 * 36 + 4 = 184, and further
    // lines are scrolled to. Setting the height brings another resize event, which ends here once
    // the height no longer changes.
    if (height() != wanted) setFixedHeight(std::min(wanted, 5 * (kChipHeight + 6) + 4));
}

}  // namespace vyk
