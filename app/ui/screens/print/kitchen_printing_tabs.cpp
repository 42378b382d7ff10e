/*
 * Two settings tabs list kitchen printers: one edits the list kept in the POS settings, the other
 * shows the printers of a provider and only switches them on or off. Each tab rebuilds its rows
 * from the providers in refresh(), which runs once at construction and again when a watched
 * provider reports a change. Row actions therefore do not touch the model; they change the stored
 * data and leave the redraw to the watch. Mouse and keyboard share one set of actions, given to
 * both the row delegate and a key filter. The actions are coroutines that copy what they need from
 * a row before waiting, since the list may change meanwhile.
 */
#include "ui/screens/print/kitchen_printing_tabs.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "application/print_settings/kitchen_printer_edits.h"
#include "application/print_settings/print_settings_state.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/settings_providers.h"
#include "core/error_handling.h"
#include "domain/exception_text.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/print/kitchen_printer_dialog.h"
#include "ui/screens/print/kitchen_row_delegate.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

// The colour's alpha is dropped, because name() gives only red, green and blue: 0xFFBDBDBD becomes
// "#bdbdbd".
QLabel* kitchenTabText(const QString& text, qreal size, QWidget* parent, QRgb color = 0xFFEDEDED) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(size));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return label;
}

QListView* kitchenTabList(QWidget* parent) {
    auto* list = new QListView(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's inline editor stays closed, so a row's text cannot be retyped in place and the keys are
    // left to KitchenListKeys.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setStyleSheet(QStringLiteral("QListView { background: #232323; outline: 0; }"));
    return list;
}

/// Space toggles the current row, Delete removes it, Enter opens it.
class KitchenListKeys final : public QObject {
public:
    // The list is the parent and deletes this filter, which is why the tabs create it without
    // keeping a pointer.
    KitchenListKeys(QListView* list, KitchenRowDelegate::Actions actions)
        : QObject(list), _list(list), _actions(std::move(actions)) {
        list->installEventFilter(this);
    }

protected:
    // Returning true consumes the key, false lets the list handle it as usual. Space is consumed
    // even when there is no toggle action, whereas Delete and Enter pass through when theirs is
    // empty, as in the split tab. Without a current row the index is invalid, row() is -1 and no
    // action runs.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int row = _list->currentIndex().row();
        if (row < 0) return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Space:
                if (_actions.toggle) _actions.toggle(row);
                return true;
            case Qt::Key_Delete:
                if (!_actions.remove) return false;
                _actions.remove(row);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!_actions.open) return false;
                _actions.open(row);
                return true;
            default:
                return false;
        }
    }

private:
    QListView* _list;
    KitchenRowDelegate::Actions _actions;
};

/// Runs a row action from a click or key, keeping the tab alive-checked.
template <typename Tab, typename Action>
std::function<void(int)> kitchenRowAction(Tab* tab, Action action) {
    // Turns a member coroutine into a plain callback. The guarded pointer covers only the moment
    // of the call; once started, the coroutine has to check for itself, after each wait, that the
    // tab still exists. data() is needed because ->* works on the raw pointer.
    return [tab = QPointer<Tab>(tab), action](int row) {
        if (tab) startGuarded((tab.data()->*action)(row));
    };
}

}  // namespace

// The widgets are complete before the settings are watched, because refresh() uses the add button,
// the stack, the list and the model without checking them.
KitchenDirectTab::KitchenDirectTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("KitchenDirectTab"));
    applyPageBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->addWidget(
        kitchenTabText(pickText(QStringLiteral("Danh sách máy in bếp"), QStringLiteral("Kitchen printers"),
                                QStringLiteral("Imprimantes de cuisine")),
                       17, this),
        1);
    V1ButtonStyle addStyle;
    addStyle.minWidth = 40;
    addStyle.fontSize = 22;
    _add = new V1Button(
        QStringLiteral("+"), [this] { startGuarded(addPrinter()); }, addStyle, this);
    _add->setObjectName(QStringLiteral("addKitchenPrinter"));
    heading->addWidget(_add);
    column->addLayout(heading);
    QLabel* hint = kitchenTabText(
        pickText(
            QStringLiteral("Bấm Bếp sẽ in phiếu ra TẤT CẢ máy in đang bật (tối đa 6 máy) — mỗi tầng/khu bếp một máy."),
            QStringLiteral("Kitchen sends the ticket to ALL enabled printers (up to 6) — one printer per "
                           "floor/kitchen area."),
            QStringLiteral("Le bouton Cuisine imprime le bon sur TOUTES les imprimantes activées (jusqu'à 6) — "
                           "une imprimante par étage/zone de cuisine.")),
        13, this, 0xFFBDBDBD);
    // The marks over Vietnamese capitals ("Bấm", "Bếp") rise above the line.
    hint->setContentsMargins(0, 3, 0, 0);
    column->addWidget(hint);

    _stack = new QStackedWidget(this);
    _status = kitchenTabText(QString(), 14, _stack);
    _status->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _empty = kitchenTabText(pickText(QStringLiteral("Chưa có máy in bếp nào. Bấm + để thêm."),
                                     QStringLiteral("No kitchen printer yet. Tap + to add one."),
                                     QStringLiteral("Aucune imprimante de cuisine. Touchez + pour en ajouter une.")),
                            14, _stack, 0xFFBDBDBD);
    _empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _list = kitchenTabList(_stack);
    _list->setObjectName(QStringLiteral("kitchenPrinterList"));
    _model = new QStandardItemModel(this);
    _list->setModel(_model);
    // Row numbers passed to these actions are indexes into _printers, which holds as long as
    // refresh() adds exactly one row per printer in list order.
    KitchenRowDelegate::Actions actions{
        .toggle = kitchenRowAction(this, &KitchenDirectTab::togglePrinter),
        .remove = kitchenRowAction(this, &KitchenDirectTab::deletePrinter),
        .open = kitchenRowAction(this, &KitchenDirectTab::editPrinter),
    };
    _list->setItemDelegate(new KitchenRowDelegate(KitchenRowDelegate::Marker::switchKnob, actions, _list));
    new KitchenListKeys(_list, actions);
    _stack->addWidget(_status);
    _stack->addWidget(_empty);
    _stack->addWidget(_list);
    column->addWidget(_stack, 1);

    PosSettingsNotifier& settings = container.read(posSettingsProvider);
    // Comes before the first refresh(), so that the page drawn there reflects the status that
    // start() leaves.
    settings.start();
    // The callback uses the raw tab pointer, so the watch is kept as a member and must not outlive
    // the tab.
    _settings = container.listen(posSettingsProvider, [this](PosSettingsNotifier&) { refresh(); });
    refresh();
}

// Chooses one of three pages: the status text while loading or after a failure, the empty hint, or
// the list. When the settings are not ready it returns early, leaving _printers and the model as
// they were and only blocking the add button.
void KitchenDirectTab::refresh() {
    const PosSettingsNotifier& settings = _container.read(posSettingsProvider);
    const AppLocalizations& l = appL10n();
    if (settings.status() != PosSettingsNotifier::Status::ready) {
        _status->setText(
            settings.status() == PosSettingsNotifier::Status::failed
                ? printSettingsErrorText(l, settings.errorText())
                : pickText(QStringLiteral("Đang tải…"), QStringLiteral("Loading…"), QStringLiteral("Chargement…")));
        _stack->setCurrentWidget(_status);
        _add->setEnabled(false);
        return;
    }
    // The value is read only after the status check above. The copy in _printers is what the row
    // actions later index into.
    _printers = settings.value()->kitchenPrinterList();
    // Reaching the limit already counts as full. The tooltip and the hint above the list spell the
    // number out as 6, so they need changing together with kMaxKitchenPrinters.
    const bool full = _printers.size() >= kMaxKitchenPrinters;
    _add->setEnabled(!full);
    _add->setToolTip(full ? l.pick(QStringLiteral("Tối đa 6 máy in bếp."), QStringLiteral("Up to 6 kitchen printers."),
                                   QStringLiteral("Jusqu'à 6 imprimantes de cuisine."))
                          : l.pick(QStringLiteral("Thêm máy in bếp"), QStringLiteral("Add kitchen printer"),
                                   QStringLiteral("Ajouter une imprimante de cuisine")));
    // Must be read before clear(), which removes the rows and with them the current index.
    const int current = _list->currentIndex().row();
    _model->clear();
    for (int i = 0; i < _printers.size(); ++i) {
        const KitchenPrinterConfig& printer = _printers.at(i);
        auto* item = new QStandardItem(kitchenPrinterTitle(l, printer, i));
        item->setData(kitchenPrinterSubtitle(l, printer), kitchen_row::kSubtitleRole);
        item->setData(printer.id, kitchen_row::kIdRole);
        // The on/off state travels in the check role, although this tab has the delegate draw a
        // switch instead of a box.
        item->setData(printer.enabled ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        item->setEditable(false);
        _model->appendRow(item);
    }
    // The selection is restored by position, not by printer. If row 1 of four is deleted, row 1 is
    // now the following printer; if the last of three goes, 2 is no longer below the row count of
    // 2 and nothing is selected.
    if (current >= 0 && current < _model->rowCount()) _list->setCurrentIndex(_model->index(current, 0));
    // The cast gives both branches a common type; a label pointer and a list pointer do not
    // convert to each other.
    _stack->setCurrentWidget(_printers.isEmpty() ? static_cast<QWidget*>(_empty) : _list);
}

// Shared last step of the add, edit, delete and toggle actions. It takes a function from list to
// list instead of a finished list, so the change need not rest on the copy in _printers, which may
// be out of date after a dialog. An exception ends here as a snack bar, so the callers do not see
// it.
QCoro::Task<void> KitchenDirectTab::store(KitchenListChange change) {
    QPointer<KitchenDirectTab> self(this);
    QString failure;
    try {
        PosSettingsNotifier::Edit edit = kitchenListEdit(std::move(change));
        co_await _container.read(posSettingsProvider).update(std::move(edit));
    } catch (...) {
        // The text is taken inside the handler, as current_exception() is null once the handler is
        // left.
        failure = exceptionText(std::current_exception());
    }
    // An empty text means success. The tab may have been destroyed during the wait, so it is
    // checked before it is used as the message's parent.
    if (!failure.isEmpty() && self) PosSnackBar::show(this, printSettingsErrorText(appL10n(), failure));
}

QCoro::Task<void> KitchenDirectTab::addPrinter() {
    // Repeats the limit check of the add button, so a call that does not come from the enabled
    // button cannot open the dialog on a full list.
    if (_printers.size() >= kMaxKitchenPrinters) co_return;
    QPointer<KitchenDirectTab> self(this);
    // Milliseconds times 1000 give a microsecond count whose last three digits are zero:
    // 1700000000123 becomes 1700000000123000.
    const KitchenPrinterConfig fresh = newKitchenPrinter(_printers, QDateTime::currentMSecsSinceEpoch() * 1000);
    const std::optional<KitchenPrinterConfig> added = co_await showKitchenPrinterDialog(this, fresh);
    // The tab is tested first because store() is a member and the dialog may have outlasted the
    // tab. No value means the dialog ended without saving, and nothing is stored.
    if (!self || !added) co_return;
    const KitchenPrinterConfig printer = *added;
    KitchenListChange change = [printer](QList<KitchenPrinterConfig> list) {
        return withKitchenPrinterAdded(std::move(list), printer);
    };
    co_await store(std::move(change));
}

QCoro::Task<void> KitchenDirectTab::editPrinter(int row) {
    if (row < 0 || row >= _printers.size()) co_return;
    QPointer<KitchenDirectTab> self(this);
    // Copied, not referenced: while the dialog is open refresh() may replace _printers, and a
    // reference into it would dangle.
    const KitchenPrinterConfig entry = _printers.at(row);
    const std::optional<KitchenPrinterConfig> edited = co_await showKitchenPrinterDialog(this, entry);
    if (!self || !edited) co_return;
    const KitchenPrinterConfig printer = *edited;
    // The change carries the whole edited entry and no row number, so it does not depend on where
    // the printer stands by then.
    KitchenListChange change = [printer](QList<KitchenPrinterConfig> list) {
        return withKitchenPrinterReplaced(std::move(list), printer);
    };
    co_await store(std::move(change));
}

// Asks first, then removes by id. The row is used only before the question, since it may point to
// another printer by the time the user answers: what was row 2 can have become row 1.
QCoro::Task<void> KitchenDirectTab::deletePrinter(int row) {
    if (row < 0 || row >= _printers.size()) co_return;
    QPointer<KitchenDirectTab> self(this);
    const AppLocalizations& l = appL10n();
    const QString id = _printers.at(row).id;
    const QString question = kitchenPrinterDeleteQuestion(l, kitchenPrinterTitle(l, _printers.at(row), row));
    V1ConfirmLabels labels;
    labels.danger = true;
    labels.yesLabel = l.pick(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer"));
    labels.noLabel = l.pick(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"));
    const QString title = l.pick(QStringLiteral("Xác nhận"), QStringLiteral("Confirm"), QStringLiteral("Confirmer"));
    const bool yes = co_await showV1Confirm(this, question, title, labels);
    if (!self || !yes) co_return;
    KitchenListChange change = [id](QList<KitchenPrinterConfig> list) {
        return withKitchenPrinterRemoved(std::move(list), id);
    };
    co_await store(std::move(change));
}

QCoro::Task<void> KitchenDirectTab::togglePrinter(int row) {
    if (row < 0 || row >= _printers.size()) co_return;
    const QString id = _printers.at(row).id;
    // The wanted state is fixed at the moment of the click and stored as a value, not as "flip
    // it". A printer shown as on gives false, and applying that change to a printer already off
    // leaves it off.
    const bool enabled = !_printers.at(row).enabled;
    KitchenListChange change = [id, enabled](QList<KitchenPrinterConfig> list) {
        return withKitchenPrinterEnabled(std::move(list), id, enabled);
    };
    // There is no wait between reading the row and this call, so the tab needs no liveness check
    // here; store() makes its own.
    co_await store(std::move(change));
}

KitchenSplitTab::KitchenSplitTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("KitchenSplitTab"));
    applyPageBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    _stack = new QStackedWidget(this);

    auto* empty = new QWidget(_stack);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->addWidget(kitchenTabText(
        pickText(QStringLiteral("Chưa có máy in bar/bếp."), QStringLiteral("No bar/kitchen printer yet."),
                 QStringLiteral("Aucune imprimante bar/cuisine.")),
        15, empty));
    emptyColumn->addWidget(kitchenTabText(
        pickText(QStringLiteral("Cài đặt máy in cho từng món trên trang quản lý, rồi đồng bộ dữ liệu."),
                 QStringLiteral("Assign a printer to each item in the back office, then sync the data."),
                 QStringLiteral("Attribuez une imprimante à chaque article dans le back-office, puis synchronisez les "
                                "données.")),
        13, empty, 0xFFBDBDBD));
    emptyColumn->addStretch(1);

    auto* listPage = new QWidget(_stack);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    listColumn->addWidget(
        kitchenTabText(pickText(QStringLiteral("Danh sách máy in bar/bếp"), QStringLiteral("Bar/kitchen printer list"),
                                QStringLiteral("Liste des imprimantes bar/cuisine")),
                       17, listPage));
    listColumn->addWidget(
        kitchenTabText(pickText(QStringLiteral("Tách in bar/bếp chỉ áp dụng cho phương pháp in LAN."),
                                QStringLiteral("Split bar/kitchen printing only applies to LAN printing."),
                                QStringLiteral("L’impression séparée bar/cuisine ne s’applique qu’à l’impression "
                                               "réseau (LAN).")),
                       13, listPage, 0xFFBDBDBD));
    _list = kitchenTabList(listPage);
    _list->setObjectName(QStringLiteral("splitPrinterList"));
    _model = new QStandardItemModel(this);
    _list->setModel(_model);
    // Written by hand because setPrinterEnabled() takes a second argument, which
    // kitchenRowAction() cannot supply. The current state is read from the model; a row that no
    // longer exists reads as unchecked and is then turned away by the range check in
    // setPrinterEnabled().
    auto toggle = [self = QPointer<KitchenSplitTab>(this)](int row) {
        if (!self) return;
        const bool on = self->_model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        startGuarded(self->setPrinterEnabled(row, !on));
    };
    // Printers in this tab can be neither removed nor opened, so those two actions stay empty and
    // the key filter passes Delete and Enter on to the list.
    KitchenRowDelegate::Actions actions{.toggle = toggle, .remove = {}, .open = {}};
    _list->setItemDelegate(new KitchenRowDelegate(KitchenRowDelegate::Marker::checkBox, actions, _list));
    new KitchenListKeys(_list, actions);
    listColumn->addWidget(_list, 1);

    // The order matters: refresh() selects the pages by number, 0 for the empty hint and 1 for the
    // list.
    _stack->addWidget(empty);
    _stack->addWidget(listPage);
    column->addWidget(_stack, 1);

    container.read(disabledKitchenPrintersProvider);
    // Two watches are needed because a row joins two sources: name and subtitle come from the
    // printer list, the check mark from the set of disabled ids.
    _printersWatch = container.listen(kitchenPrintersProvider, [this](const auto&) { refresh(); });
    _disabledWatch = container.listen(disabledKitchenPrintersProvider, [this](const auto&) { refresh(); });
    refresh();
}

// Rebuilds all rows from both providers, keeping the selected position where it still exists.
void KitchenSplitTab::refresh() {
    const std::vector<KitchenPrinterInfo> printers = _container.read(kitchenPrintersProvider);
    const std::set<QString> disabled = _container.read(disabledKitchenPrintersProvider).state();
    const AppLocalizations& l = appL10n();
    const int current = _list->currentIndex().row();
    _model->clear();
    for (const KitchenPrinterInfo& printer : printers) {
        auto* item = new QStandardItem(printer.name);
        item->setData(splitKitchenPrinterSubtitle(l, printer), kitchen_row::kSubtitleRole);
        item->setData(printer.printerId, kitchen_row::kIdRole);
        // The set names the printers that are off, so a printer missing from it counts as on. With
        // only "a" in the set, printers "a" and "b" show as unchecked and checked, and a newly
        // listed one starts checked.
        item->setData(disabled.count(printer.printerId) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        item->setEditable(false);
        _model->appendRow(item);
    }
    if (current >= 0 && current < _model->rowCount()) _list->setCurrentIndex(_model->index(current, 0));
    _stack->setCurrentIndex(printers.empty() ? 0 : 1);
}

// Reads the id from the model, because this tab keeps no printer list of its own, and does so
// before the wait, during which the rows may be rebuilt. The check mark is not changed here; it
// follows when the provider's watch calls refresh().
QCoro::Task<void> KitchenSplitTab::setPrinterEnabled(int row, bool enabled) {
    if (row < 0 || row >= _model->rowCount()) co_return;
    const QString id = _model->index(row, 0).data(kitchen_row::kIdRole).toString();
    QPointer<KitchenSplitTab> self(this);
    QString failure;
    try {
        co_await _container.read(disabledKitchenPrintersProvider).setEnabled(id, enabled);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // Reached after success as well, where the text is empty and nothing is shown. After a failure
    // the message appears only if the tab still exists.
    if (!failure.isEmpty() && self) PosSnackBar::show(this, printSettingsErrorText(appL10n(), failure));
}

}  // namespace vyk
