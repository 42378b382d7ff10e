/*
 * Builds the page for editing favourite lists and keeps it in step with FavoritesScreenState. Data
 * flows one way: a button, key or tap calls a method of the state object, and its changed signal,
 * like a notification from the product catalogue, leads to render(). That method picks one of four
 * stacked pages and, when there are lists, refreshes the chips and fills the tile model. Dialogs
 * and snack bars are reached through callbacks handed to the state when it is created. Keys on
 * chips and tiles and taps on tiles are caught in eventFilter() before the widgets handle them.
 */
#include "ui/screens/favorites/favorites_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/favorites/favorite_groups_provider.h"
#include "application/favorites/favorite_tile_model.h"
#include "application/favorites/favorites_screen_state.h"
#include "application/sale/product_search_index_provider.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/favorites/favorite_dialogs.h"
#include "ui/screens/favorites/favorite_tile_delegate.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_nav_strip.h"

namespace vyk {

namespace {

// These values are page indexes of _body, so their order must match the order of the addWidget()
// calls in the constructor: spinner, error label, empty page, lists. A page added in between needs
// its entry at the same place here.
enum FavoritesPage { favoritesLoading = 0, favoritesError, favoritesEmpty, favoritesLists };

QString favoritesAddListText() {
    return pickText(QStringLiteral("Thêm danh sách"), QStringLiteral("Add list"), QStringLiteral("Ajouter une liste"));
}

QLabel* favoritesCentredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(kitFont(15));
    label->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    return label;
}

// Indexes the catalogue by product id so that the ids in a list can be resolved by lookup instead
// of a scan. If an id occurs twice, the later product replaces the earlier one. render() builds
// the hash afresh whenever it fills the tiles, so it reflects the catalogue of that moment.
QHash<QString, Product> favoritesCatalogueById(const ProductSearchIndex& index) {
    QHash<QString, Product> byId;
    byId.reserve(static_cast<qsizetype>(index.size()));
    for (const Product& product : index.products()) byId.insert(product.productId, product);
    return byId;
}

}  // namespace

// The state object is created before the widgets, whose click handlers go through _state. The
// signal, the catalogue watch and the first render() come last because render() touches _body,
// _error, _strip, _tileModel and _tiles, which must all exist by then.
FavoritesScreen::FavoritesScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TabRoundPage(parent), _container(container), _back(std::move(back)) {
    setObjectName(QStringLiteral("FavoritesScreen"));
    applyPageBackground(this);
    // The host callbacks hold a QPointer instead of this, because it turns null when the screen is
    // destroyed. A callback that runs after that gives no name, answers false to the confirmation,
    // or shows no snack bar.
    QPointer<FavoritesScreen> self(this);
    FavoriteGroupsNotifier& notifier = container.read(favoriteGroupsProvider);
    _state = std::make_unique<FavoritesScreenState>(
        notifier,
        FavoritesScreenHost{
            .promptName = [self](QString title, QString initial) -> QCoro::Task<std::optional<QString>> {
                if (!self) co_return std::nullopt;
                co_return co_await showFavoriteNamePrompt(self, title, initial);
            },
            .confirmDelete = [self](QString message) -> QCoro::Task<bool> {
                if (!self) co_return false;
                V1ConfirmLabels labels{
                    .danger = true,
                    .yesLabel = pickText(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer")),
                    .noLabel = pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"))};
                const QString title =
                    pickText(QStringLiteral("Xác nhận"), QStringLiteral("Confirm"), QStringLiteral("Confirmer"));
                co_return co_await showV1Confirm(self, message, title, labels);
            },
            .snack = [self](QString text) {
                if (self) PosSnackBar::show(self, text);
            }});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const PageHeader header =
        makePageHeader({.name = QStringLiteral("FavoritesHeader"),
                        .backName = QStringLiteral("favoritesBack"),
                        .title = pickText(QStringLiteral("Sửa danh sách ưa thích"), QStringLiteral("Edit favourites"),
                                          QStringLiteral("Modifier favoris")),
                        .back =
                            [this] {
                                if (_back) _back();
                            }},
                       this);
    header.addButton(
        favoritesAddListText(), [this] { _state->addGroup(); }, QStringLiteral("favoritesAddList"));
    outer->addWidget(header.bar);

    _body = new QStackedWidget(this);
    auto* loading = new QWidget(_body);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    spinner->setObjectName(QStringLiteral("favoritesLoading"));
    // A range of 0 to 0 puts QProgressBar into its busy mode, which fits a load with no known
    // length.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    _body->addWidget(loading);
    // Starts without text; render() fills it in just before it switches to the error page.
    _error = favoritesCentredLabel(QString(), _body);
    _error->setObjectName(QStringLiteral("favoritesError"));
    _body->addWidget(_error);

    auto* empty = new QWidget(_body);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* none = favoritesCentredLabel(pickText(QStringLiteral("Chưa có danh sách ưa thích nào."),
                                                QStringLiteral("No favourite list yet."),
                                                QStringLiteral("Aucune liste de favoris pour l’instant.")),
                                       empty);
    none->setObjectName(QStringLiteral("favoritesNone"));
    emptyColumn->addWidget(none);
    V1ButtonStyle filled;
    filled.gradient = V1Gradient{QColor(0x43, 0xA0, 0x47), QColor(0x2E, 0x7D, 0x32)};
    auto* addFirst = new V1Button(QStringLiteral("+ ") + favoritesAddListText(), [this] { _state->addGroup(); },
                                  filled, empty);
    addFirst->setObjectName(QStringLiteral("favoritesAddFirst"));
    emptyColumn->addWidget(addFirst, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    _body->addWidget(empty);

    auto* lists = new QWidget(_body);
    auto* listsColumn = new QVBoxLayout(lists);
    listsColumn->setContentsMargins(0, 0, 0, 0);
    listsColumn->setSpacing(0);
    _strip = new V1NavStrip({}, V1NavStrip::Options{.height = 48, .insets = QMargins(8, 0, 8, 0)}, lists);
    _strip->setObjectName(QStringLiteral("favoritesChips"));
    listsColumn->addWidget(_strip);
    auto* divider = new QFrame(lists);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #3A3A3A;"));
    listsColumn->addWidget(divider);
    _tileModel = new FavoriteTileModel(this);
    _tiles = new QListView(lists);
    _tiles->setObjectName(QStringLiteral("favoritesTiles"));
    _tiles->setModel(_tileModel);
    // setItemDelegate() does not take ownership, so the view is also made the delegate's parent
    // and deletes it with itself.
    _tiles->setItemDelegate(new FavoriteTileDelegate(_tiles));
    _tiles->setViewMode(QListView::IconMode);
    _tiles->setMovement(QListView::Static);
    _tiles->setResizeMode(QListView::Adjust);
    // Lets the view measure one item and use that size for the rest, which is only right while the
    // product tiles and the add tile have equal size hints.
    _tiles->setUniformItemSizes(true);
    _tiles->setSpacing(FavoriteTileDelegate::kGap / 2);
    // Each grid cell is the tile plus one gap, 150 + 12 = 162 pixels both ways. Both numbers come
    // from the delegate, so a change of tile size there carries over to the layout here.
    _tiles->setGridSize(QSize(FavoriteTileDelegate::kTileSize + FavoriteTileDelegate::kGap,
                              FavoriteTileDelegate::kTileSize + FavoriteTileDelegate::kGap));
    _tiles->setFrameShape(QFrame::NoFrame);
    _tiles->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    _tiles->setContentsMargins(6, 6, 6, 6);
    // Two filters are needed because a scroll area receives its key events on the view itself but
    // its mouse events on the viewport. eventFilter() tells them apart by the watched object.
    _tiles->installEventFilter(this);
    _tiles->viewport()->installEventFilter(this);
    listsColumn->addWidget(_tiles, 1);
    _body->addWidget(lists);
    outer->addWidget(_body, 1);

    connect(_state.get(), &FavoritesScreenState::changed, this, [this] { render(); });
    // The lists and the catalogue change independently, so a catalogue notification renders too.
    // Products that were not in the catalogue at the first render can then be looked up again.
    _catalogueWatch = _container.listen(productSearchIndexProvider, [this](const ProductSearchIndex&) { render(); });
    // Shows what the notifier holds already, since the signal connected above reports only later
    // changes.
    render();
    // Another terminal may have changed the lists since they were cached.
    notifier.refreshFromServer();
}

// The watch's callback captures this and calls render(), so it is cancelled before the widgets and
// _state are torn down.
FavoritesScreen::~FavoritesScreen() { _catalogueWatch.cancel(); }

// Chooses the page in a fixed order: loading, error, empty, lists. The spinner appears only while
// there is no value at all, so a reload over cached lists leaves them on screen. An error is
// tested before the groups and takes the page even if a value is present. The three early returns
// leave chips and tiles as they were.
void FavoritesScreen::render() {
    const FavoriteGroupsState& state = _state->notifier().state();
    if (state.isLoading && !state.value) {
        _body->setCurrentIndex(favoritesLoading);
        return;
    }
    if (state.hasError()) {
        // The detail went to the log; the cashier reads a sentence.
        _error->setText(pickText(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")) +
                        FavoriteGroupsNotifier::loadFailedText());
        _body->setCurrentIndex(favoritesError);
        return;
    }
    if (_state->groups().empty()) {
        _body->setCurrentIndex(favoritesEmpty);
        return;
    }
    // Must be read before the page is switched, or it would be true each time. It limits the
    // choice of the first tile below to the moment the lists page appears, so later renders do not
    // move the cursor there.
    const bool wasShown = _body->currentIndex() == favoritesLists;
    _body->setCurrentIndex(favoritesLists);
    rebuildChips();
    _tileModel->setProducts(_state->shownProducts(favoritesCatalogueById(_container.read(productSearchIndexProvider))));
    if (!wasShown && !_tiles->currentIndex().isValid()) _tiles->setCurrentIndex(_tileModel->index(0));
}

namespace {

// The selected chip differs from the others only in its bold text and blue gradient; height and
// minimum width stay equal, so that restyling a chip keeps these limits unchanged.
V1ButtonStyle favoritesChipStyle(bool shown) {
    V1ButtonStyle style;
    style.height = 36;
    style.minWidth = 60;
    style.fontWeight = shown ? QFont::Bold : QFont::Normal;
    if (shown) style.gradient = V1Gradient{QColor(0x1E, 0x88, 0xE5), QColor(0x15, 0x65, 0xC0)};
    return style;
}

}  // namespace

// Rebuilds the chip widgets only when the sequence of labels differs from the last one built, and
// otherwise just restyles them. There is one key per group, so adding or deleting a list always
// causes a rebuild. The buttons carry an index rather than a group, so they stay correct if two
// lists with the same label swap places.
void FavoritesScreen::rebuildChips() {
    const auto& groups = _state->groups();
    const int shown = _state->shownIndex();
    QStringList keys;
    for (const FavoriteGroup& group : groups) keys << FavoritesScreenState::chipLabel(group);
    if (keys != _chipKeys) {
        _chipKeys = keys;
        // The keys go back to the same part of the same chip once rebuilt
        // (to its label when a chip went).
        int focusedChip = -1;
        int focusedPart = 0;
        // Looks for the focused button among the three controls of each chip. indexOf() gives -1
        // for a chip without it, and also when the focus widget is no V1Button and the cast yields
        // null. If no chip matches, focusedChip stays -1 and the leftover focusedPart is not used.
        for (int i = 0; i < _chipControls.size() && focusedChip < 0; ++i) {
            focusedPart = int(_chipControls[i].indexOf(qobject_cast<V1Button*>(focusWidget())));
            if (focusedPart >= 0) focusedChip = i;
        }
        // With three chips and the focus on the ✕ of the last one (chip 2, part 2), deleting that
        // list leaves two groups. 2 < 3 resets the part to 0, so the focus goes to a label and
        // pressing the key again does not hit the next chip's ✕.
        if (focusedChip >= 0 && groups.size() < std::size_t(_chipControls.size())) focusedPart = 0;
        // The lists hold plain pointers to the old buttons, so they are emptied and refilled
        // together. An old label is no longer in _chips and thus fails the check in eventFilter().
        _chips.clear();
        _chipControls.clear();
        QList<QWidget*> items;
        for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
            auto* chip = new QWidget;
            auto* row = new QHBoxLayout(chip);
            row->setContentsMargins(0, 6, 0, 6);
            row->setSpacing(2);
            auto* label = new V1Button(keys[i], [this, i] { _state->select(i); }, favoritesChipStyle(false), chip);
            label->setObjectName(QStringLiteral("favoritesChip_") + QString::number(i));
            // eventFilter() reads this property to learn which list F2 or Delete is meant for. The
            // filter is installed on the label alone, so these keys do nothing special on ✎ and ✕.
            label->setProperty("favoriteIndex", i);
            label->installEventFilter(this);
            row->addWidget(label);
            V1ButtonStyle small;
            small.height = 36;
            small.minWidth = 34;
            // Tab reaches ✎ and ✕ after their chip's name, as they read.
            auto* rename = new V1Button(QStringLiteral("✎"), [this, i] { _state->renameGroup(i); }, small, chip);
            rename->setObjectName(QStringLiteral("favoritesRename_") + QString::number(i));
            row->addWidget(rename);
            auto* remove = new V1Button(QStringLiteral("✕"), [this, i] { _state->deleteGroup(i); }, small, chip);
            remove->setObjectName(QStringLiteral("favoritesDelete_") + QString::number(i));
            row->addWidget(remove);
            items << chip;
            _chips << label;
            _chipControls << QList<V1Button*>{label, rename, remove};
        }
        _strip->setItems(items);
        // The clamp covers a list that went from the end: an old focus on chip 2 with two chips
        // left gives min(2, 1) = 1, the new last chip. It has to follow setItems(), when the new
        // buttons are in the strip.
        if (focusedChip >= 0 && !_chipControls.isEmpty())
            _chipControls[std::min(focusedChip, static_cast<int>(_chipControls.size()) - 1)][focusedPart]->setFocus(
                Qt::OtherFocusReason);
    }
    // Selecting restyles the chips in place: the tapped one stays alive.
    for (int i = 0; i < _chips.size(); ++i) _chips[i]->setButtonStyle(favoritesChipStyle(i == shown));
    // Giving the focus to the screen passes it to the selected chip. A shown index of -1, meaning
    // that no list is selected, falls back to the first chip.
    setFocusProxy(_chips.isEmpty() ? nullptr : _chips[std::max(shown, 0)]);
}

// Does nothing without a selected list, because the dialog needs the index of the list it edits.
void FavoritesScreen::openPicker() {
    const int shown = _state->shownIndex();
    if (shown < 0) return;
    showFavoritePickerDialog(this, _state->notifier(), shown, _container.read(productSearchIndexProvider));
}

// Accepts any row, including the -1 of an invalid current index, and ignores whatever is not a
// product tile. The state is told the product's id rather than the row, as rows belong to the tile
// model. The tile itself disappears only with a later render().
void FavoritesScreen::removeTile(int row) {
    if (row < 0 || _tileModel->isAddTile(row) || row >= static_cast<int>(_tileModel->products().size())) return;
    _state->removeProduct(_state->shownIndex(), _tileModel->products()[row].productId);
}

// Qt passes a key that the focused child leaves unhandled up to its parent, so Escape arrives here
// from the chips and tiles as well.
void FavoritesScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (_back) _back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true keeps the event from the watched widget; anything not handled here goes on to it
// as usual.
bool FavoritesScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (auto* chip = qobject_cast<V1Button*>(watched); chip && _chips.contains(chip)) {
            const int index = chip->property("favoriteIndex").toInt();
            if (key->key() == Qt::Key_F2) {
                _state->renameGroup(index);
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                _state->deleteGroup(index);
                return true;
            }
        }
        if (watched == _tiles) {
            // The row is -1 when no tile is current, which removeTile() ignores. Delete is
            // consumed even then and on the add tile, while Enter and Space are taken only on the
            // add tile and otherwise reach the view.
            const int row = _tiles->currentIndex().row();
            if (key->key() == Qt::Key_Delete) {
                removeTile(row);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) &&
                _tileModel->isAddTile(row)) {
                openPicker();
                return true;
            }
        }
    }
    if (watched == _tiles->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The mouse position, indexAt() and visualRect() all use viewport coordinates, so they can
        // be compared directly. A release on a product tile outside its cancel mark only makes it
        // current, and one between the tiles is left to the view.
        const QModelIndex at = _tiles->indexAt(mouse->position().toPoint());
        if (at.isValid()) {
            _tiles->setCurrentIndex(at);
            if (_tileModel->isAddTile(at.row())) {
                openPicker();
            } else if (FavoriteTileDelegate::removeArea(_tiles->visualRect(at)).contains(mouse->position().toPoint())) {
                removeTile(at.row());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vyk
