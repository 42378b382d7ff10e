/*
 * Runs two dialogs as coroutines: one asks for a list name, the other ticks products for a
 * favorites list. Each hands a builder to the dialog helper; the builder creates the widgets, and
 * the buttons end the dialog through the route, by close() with a value or dismiss() without one.
 * In the picker the search text goes to FavoritePickerState, whose rowsChanged signal switches
 * between the list and an empty notice. An event filter on the list, its viewport and the search
 * field turns keys and taps into toggle() calls and moves the focus between list and search.
 */
#include "ui/screens/favorites/favorite_dialogs.h"

#include <QEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "application/favorites/favorite_picker_model.h"
#include "application/favorites/favorite_picker_state.h"
#include "l10n/app_localizations.h"
#include "ui/screens/favorites/favorite_tile_delegate.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

/// Space or Enter on the picker's list ticks the current row; Down in the
/// search field moves into the list, and typing in the list goes on in the
/// search. A tapped row is ticked and the keys stay in the search, so the
/// next scan or Enter does not tick it again.
class FavoritePickerKeys : public QObject {
public:
    // The list is the parent, so the filter is deleted with it. The other pointers are borrowed
    // and must stay valid as long as events arrive.
    FavoritePickerKeys(QListView* list, QLineEdit* search, FavoritePickerModel* model, FavoritePickerState* state)
        : QObject(list), _list(list), _search(search), _model(model), _state(state) {}

    // `watched` tells the three sources apart: keys of the list, keys of the search's line edit
    // and mouse releases of the list's viewport. Returning true ends the event here; the rest goes
    // on to the widget's own handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Tested before the printable branch, because Space is printable too and would
            // otherwise be typed into the search instead of ticking.
            if (watched == _list && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                                     key->key() == Qt::Key_Enter)) {
                // Without a current row the index is invalid and row() is -1, which tick() hands
                // to productIdAt as it stands.
                tick(_list->currentIndex().row());
                return true;
            }
            // Keys without printable text, such as the arrows, fall through to the list's own
            // navigation.
            if (watched == _list && !key->text().isEmpty() && key->text().at(0).isPrint()) {
                _search->setFocus(Qt::OtherFocusReason);
                // Moving the focus alone would lose the character just typed, so the same event is
                // sent on. It passes this filter again with the search as `watched`, where only
                // Down is taken, so it cannot loop.
                QCoreApplication::sendEvent(_search, event);
                return true;
            }
            if (watched == _search && key->key() == Qt::Key_Down && _model->rowCount() > 0) {
                _list->setFocus(Qt::TabFocusReason);
                // A row that is already current is kept, so going to the search and back does not
                // lose the place; otherwise the first row is taken.
                if (!_list->currentIndex().isValid()) _list->setCurrentIndex(_model->index(0));
                return true;
            }
        }
        // An item view gets its mouse events through the viewport, and indexAt expects viewport
        // coordinates, which position() gives here. A release beside the rows yields an invalid
        // index and is left to the view.
        if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex at = _list->indexAt(mouse->position().toPoint());
            if (at.isValid()) {
                _list->setCurrentIndex(at);
                tick(at.row());
                _search->setFocus(Qt::MouseFocusReason);
                return true;
            }
        }
        return false;
    }

private:
    // Turns the row into a product id before toggling, since the id still names the same product
    // when the rows change. An empty id is dropped.
    void tick(int row) {
        const QString id = _model->productIdAt(row);
        if (!id.isEmpty()) _state->toggle(id);
    }

    QListView* _list;
    QLineEdit* _search;
    FavoritePickerModel* _model;
    FavoritePickerState* _state;
};

}  // namespace

// The strings are taken by value and live in the coroutine's frame, which the builder's reference
// capture relies on.
QCoro::Task<std::optional<QString>> showFavoriteNamePrompt(QWidget* context, QString title, QString initial) {
    co_return co_await showV1Dialog<QString>(context, [&](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        // The field's submit handler needs a pointer to the field before the field exists. This
        // shared QPointer is copied into `save` while empty and set by the assignment below. It
        // does not own the widget, so field and handler form no cycle.
        auto input = std::make_shared<QPointer<V1TextInput>>();
        // Serves both Enter and the Save button. "  Lunch  " closes with "Lunch"; a field of
        // spaces closes with an empty string, which is still a value, unlike the nothing that
        // Cancel gives.
        auto save = [r, input] {
            if (r && *input) r->close((*input)->text().trimmed());
        };
        *input = new V1TextInput(V1TextInputOptions{
            .text = initial, .autofocus = true, .onSubmitted = [save](const QString&) { save(); }});
        (*input)->setObjectName(QStringLiteral("favoriteNameField"));
        column->addWidget(new V1FormRow(
            pickText(QStringLiteral("Tên danh sách"), QStringLiteral("List name"), QStringLiteral("Nom de la liste")),
            *input, true, 120, 20));
        auto* cancel = new V1Button(pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler")),
                                    [r] {
                                        if (r) r->dismiss();
                                    });
        cancel->setObjectName(QStringLiteral("favoriteNameCancel"));
        auto* saveButton =
            new V1Button(pickText(QStringLiteral("Lưu"), QStringLiteral("Save"), QStringLiteral("Sauvegarder")), save);
        saveButton->setObjectName(QStringLiteral("favoriteNameSave"));
        return new V1Dialog(route, V1DialogOptions{.title = title,
                                                   .body = body,
                                                   .width = 440,
                                                   .actions = {cancel, saveButton},
                                                   .showCloseButton = true,
                                                   .bodyInsets = QMargins(20, 20, 20, 12),
                                                   .headerHeight = 45});
    });
}

// `notifier` is held by reference and must stay alive while the dialog is open. `catalogue` is
// this call's own copy and is moved into the state, so the builder can use it only once.
QCoro::Task<> showFavoritePickerDialog(QWidget* context, FavoriteGroupsNotifier& notifier, int listIndex,
                                       ProductSearchIndex catalogue) {
    // The message callback may run after the screen has been destroyed; the QPointer is then null
    // instead of dangling.
    QPointer<QWidget> screen(context);
    co_await showV1DialogAny(context, [&](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("favoritePickerBody"));
        body->setFixedSize(420, 480);
        // The body is the parent, so the state and the connections made to it below end with the
        // dialog's content.
        auto* state = new FavoritePickerState(
            notifier, listIndex, std::move(catalogue), [screen](const QString& text) { PosSnackBar::show(screen, text); },
            body);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* search = new V1TextInput(V1TextInputOptions{
            .hint = pickText(QStringLiteral("Tìm sản phẩm"), QStringLiteral("Find a product"),
                             QStringLiteral("Rechercher un produit")),
            .autofocus = true});
        search->setObjectName(QStringLiteral("favoritePickerSearch"));
        column->addWidget(search);
        auto* stack = new QStackedWidget(body);
        auto* none = new QLabel(
            pickText(QStringLiteral("Không có sản phẩm"), QStringLiteral("No products"), QStringLiteral("Aucun produit")));
        none->setObjectName(QStringLiteral("favoritePickerNone"));
        none->setAlignment(Qt::AlignCenter);
        none->setFont(kitFont(15));
        none->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
        auto* list = new QListView;
        list->setObjectName(QStringLiteral("favoritePickerList"));
        // Neither setModel nor setItemDelegate takes ownership, so model and delegate get the list
        // as parent to be deleted with it.
        auto* model = new FavoritePickerModel(*state, list);
        list->setModel(model);
        list->setItemDelegate(new FavoritePickerRowDelegate(list));
        // Lets the view measure one row and reuse its size, which holds only while the delegate
        // gives every row the same height.
        list->setUniformItemSizes(true);
        list->setFrameShape(QFrame::NoFrame);
        list->setStyleSheet(QStringLiteral("QListView { background: #262626; }"));
        auto* keys = new FavoritePickerKeys(list, search->lineEdit(), model, state);
        // Keys reach the list itself, mouse events its viewport, and typing the inner line edit
        // rather than the input around it, so each needs the filter.
        list->installEventFilter(keys);
        list->viewport()->installEventFilter(keys);
        search->lineEdit()->installEventFilter(keys);
        // Must be added first, because showRows finds the notice as widget(0).
        stack->addWidget(none);
        stack->addWidget(list);
        column->addWidget(stack, 1);
        const auto showRows = [stack, list, model] {
            stack->setCurrentWidget(model->rowCount() > 0 ? static_cast<QWidget*>(list) : stack->widget(0));
        };
        QObject::connect(search, &V1TextInput::textChanged, state,
                         [state](const QString& text) { state->setSearch(text); });
        QObject::connect(state, &FavoritePickerState::rowsChanged, stack, showRows);
        // Sets the first page by hand, as a rowsChanged sent before the connection would have been
        // missed.
        showRows();
        // Done only dismisses: each tick went to the state when it was made, so closing has
        // nothing left to save.
        auto* done = new V1Button(pickText(QStringLiteral("Xong"), QStringLiteral("Done"), QStringLiteral("Terminé")),
                                  [r] {
                                      if (r) r->dismiss();
                                  });
        done->setObjectName(QStringLiteral("favoritePickerDone"));
        return new V1Dialog(route, V1DialogOptions{.title = pickText(QStringLiteral("Thêm món vào danh sách"),
                                                                     QStringLiteral("Add items to the list"),
                                                                     QStringLiteral("Ajouter des articles à la liste")),
                                                   .body = body,
                                                   .width = 460,
                                                   .actions = {done},
                                                   .showCloseButton = true,
                                                   .bodyInsets = QMargins(20, 16, 20, 12),
                                                   .headerHeight = 45});
    });
}

}  // namespace vyk
