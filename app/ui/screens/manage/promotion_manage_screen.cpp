/*
 * Shows the promotion programs as a list fed by a repository subscription, and lets the user add,
 * edit and delete them. Clicks and keys on the list come in through an event filter, which turns
 * them into a row number for editRow or askDeleteRow. Each of those starts a coroutine that waits
 * for a dialog, gives the focus back to the screen and, after a change, calls reloadEngine. The
 * rows are not refreshed by hand after a write: the subscription brings the new programs to the
 * model.
 */
#include "ui/screens/manage/promotion_manage_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/manage/manage_writes.h"
#include "application/manage/promotion_list_model.h"
#include "application/manage/promotion_row_texts.h"
#include "application/providers/database_providers.h"
#include "application/providers/master_data_providers.h"
#include "data/sync/master_data_sync.h"
#include "domain/repository/promotion_repository.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/manage/manage_list_parts.h"
#include "ui/screens/manage/manage_row_delegate.h"
#include "ui/screens/manage/promotion_edit_dialog.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/v1_button.h"

namespace vyk {

namespace {

// The screen can be destroyed while the dialog is open, so it is held by QPointer and tested after
// the wait. The program is taken by value for the same reason: it must not depend on the list
// still having that row.
QCoro::Task<> editPromotionRow(QPointer<PromotionManageScreen> screen, ProviderContainer* container,
                               std::optional<PromotionProgram> existing, std::function<void()> reload) {
    const std::optional<bool> saved = co_await showPromotionEditDialog(screen, *container, std::move(existing));
    refocusManageScreen(screen);
    // The reload callback captures the bare screen pointer, so it may run only while the QPointer
    // is still set. Cancel (false) and a plain close (nothing) both skip it.
    if (saved && *saved && screen) reload();
}

// Works on its own copy of the program, because the subscription may replace the model's rows
// while the question is on screen. The id deleted is therefore the one the question named.
QCoro::Task<> deletePromotionRow(QPointer<PromotionManageScreen> screen, ProviderContainer* container,
                                 PromotionProgram program, std::function<void()> reload) {
    const AppLocalizations& l = appL10n();
    const QString name = promotionRowDeleteName(program);
    const QString question = l.pick(QStringLiteral("Xóa \"") + name + QStringLiteral("\"?"),
                                    QStringLiteral("Delete \"") + name + QStringLiteral("\"?"),
                                    QStringLiteral("Supprimer « ") + name + QStringLiteral(" » ?"));
    const QString title = l.pick(QStringLiteral("Xóa khuyến mãi?"), QStringLiteral("Delete promotion?"),
                                 QStringLiteral("Supprimer la promotion ?"));
    const bool yes = co_await confirmManageDelete(screen, question, title);
    // Done before the early exit, so the focus also returns to the screen when the answer is no.
    refocusManageScreen(screen);
    if (!yes || !screen) co_return;
    // The delete comes before the reload, as the reload reads the promotions back from the
    // database.
    manage_writes::deletePromotion(*container, program.promotionId);
    reload();
}

}  // namespace

PromotionManageScreen::PromotionManageScreen(ProviderContainer& container, std::function<void()> back,
                                             QWidget* parent)
    : TabRoundPage(parent), _container(container), _back(std::move(back)) {
    setObjectName(QStringLiteral("PromotionManageScreen"));
    applyPageBackground(this);
    const AppLocalizations& l = appL10n();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const QString addText =
        l.pick(QStringLiteral("Thêm khuyến mãi"), QStringLiteral("Add promotion"), QStringLiteral("Ajouter une promotion"));
    const PageHeader header =
        makePageHeader({.name = QStringLiteral("PromotionManageHeader"),
                        .backName = QStringLiteral("promotionManageBack"),
                        .title = l.pick(QStringLiteral("Quản lý khuyến mãi"), QStringLiteral("Manage promotions"),
                                        QStringLiteral("Gérer les promotions")),
                        .back =
                            [this] {
                                if (_back) _back();
                            }},
                       this);
    _add = header.addButton(
        addText, [this] { addProgram(); }, QStringLiteral("promotionManageAdd"));
    outer->addWidget(header.bar);

    _model = new PromotionListModel(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("promotionManageList"));
    _list->setModel(_model);
    _list->setItemDelegate(new ManageRowDelegate(
        {.title = PromotionListModel::TitleRole, .subtitle = PromotionListModel::SubtitleRole}, _list));
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setStyleSheet(QStringLiteral("QListView { background: #262626; }"));
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse events reach a list view through its viewport while keys go to the view itself, so the
    // filter has to sit on both.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    outer->addWidget(_list, 1);

    const QString lead = l.pick(QStringLiteral("Chưa có khuyến mãi. Bấm "), QStringLiteral("No promotions yet. Tap "),
                                QStringLiteral("Aucune promotion. Appuyez sur "));
    _empty = makeManageEmptyLabel(manageEmptyText(lead, addText), QStringLiteral("promotionManageEmpty"), this);
    outer->addWidget(_empty, 1);

    // Subscribed only after the model, the list and the empty label exist, because the callback
    // uses all three.
    _watch = container.read(promotionRepositoryProvider)->watchAll().subscribe(
        [this](const std::vector<PromotionProgram>& programs) {
            _model->setPrograms(programs);
            showRowsOrEmpty();
        });
    // Picks the list or the empty label even if the subscription has delivered nothing yet.
    showRowsOrEmpty();
    // With rows present the keyboard lands on the list; with none it lands on the add button. This
    // is decided once, so later deliveries do not move the focus proxy.
    setFocusProxy(_model->rowCount() > 0 ? static_cast<QWidget*>(_list) : _add);
}

// The subscription's callback captures this, so it is cancelled before the members it uses are
// destroyed.
PromotionManageScreen::~PromotionManageScreen() { _watch.cancel(); }

void PromotionManageScreen::showRowsOrEmpty() {
    showManageRowsOrEmpty(_list, _empty, _model->rowCount() == 0);
}

// Has the sync object load the promotions from the database again, so what it holds follows an
// edit or a delete made here. A provider that throws or gives null makes this a quiet no-op, and
// the stored change stands.
void PromotionManageScreen::reloadEngine() {
    std::shared_ptr<MasterDataSync> sync;
    try {
        sync = _container.read(masterDataSyncProvider);
    } catch (...) {
        return;  // no master-data back end: nothing to reload
    }
    if (sync) sync->loadPromotionsFromDb();
}

void PromotionManageScreen::addProgram() {
    editPromotionRow(this, &_container, std::nullopt, [this] { reloadEngine(); });
}

// A row outside the model, such as -1 for no current row, is ignored.
void PromotionManageScreen::editRow(int row) {
    if (row < 0 || row >= _model->rowCount()) return;
    editPromotionRow(this, &_container, _model->program(row), [this] { reloadEngine(); });
}

void PromotionManageScreen::askDeleteRow(int row) {
    if (row < 0 || row >= _model->rowCount()) return;
    deletePromotionRow(this, &_container, _model->program(row), [this] { reloadEngine(); });
}

void PromotionManageScreen::keyPressEvent(QKeyEvent* event) {
    if (!takeManageScreenKey(event, nullptr, _back)) QWidget::keyPressEvent(event);
}

// Returning true stops the event before the list sees it; the rest goes on to the default
// handling.
bool PromotionManageScreen::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = handleManageListEvent(
        _list, watched, event, [this](int row) { editRow(row); }, [this](int row) { askDeleteRow(row); });
    return handled || QWidget::eventFilter(watched, event);
}

}  // namespace vyk
