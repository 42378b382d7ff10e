/*
 * Shows a dialog listing the staff held by ForgotPinSheetState and completes with the outcome of
 * the request, or with cancelled when the dialog ends without one. The state holds the view, the
 * selection and what the buttons may do; the callback given to it runs a hook that redraws the
 * body, updates the buttons and closes the route once the view is offline. A picked row goes the
 * other way, from the list to the state. The widgets are made after the state, so the hook reaches
 * them through shared holders that are filled in later, and load() comes last.
 */
#include "ui/screens/counter/forgot_pin_sheet.h"

#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "application/counter/counter_lock_texts.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

/// The sheet's body: loading, the list, or the failure line.
class ForgotPinBody : public QWidget {
public:
    ForgotPinBody(std::shared_ptr<ForgotPinSheetState> state, QWidget* parent) : QWidget(parent), _state(state) {
        setObjectName(QStringLiteral("counter-forgot-body"));
        setFixedSize(360, 320);
        _stack = new QStackedLayout(this);
        auto* loading = new QWidget(this);
        auto* loadingLayout = new QVBoxLayout(loading);
        auto* bar = new QProgressBar(loading);
        // Equal minimum and maximum put the bar in Qt's busy mode, which shows activity without a
        // percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(160, 6);
        loadingLayout->addWidget(bar, 0, Qt::AlignCenter);
        // The order of the addWidget calls fixes the page numbers refresh() uses: 0 for the bar, 1
        // for the list, 2 for the failure text.
        _stack->addWidget(loading);
        _list = new QListWidget(this);
        _list->setObjectName(QStringLiteral("counter-forgot-list"));
        _list->setStyleSheet(QStringLiteral(
            "QListWidget { background: #2B2B2B; color: white; border: 1px solid #444; font-size: 15px; }"
            // A background of their own makes every row, not only the
            // selected one, take the padding.
            "QListWidget::item { padding: 10px 8px; background: transparent; }"
            "QListWidget::item:selected { background: #3D5A80; color: white; }"
            "QListWidget:focus { border: 2px solid #F9D134; }"));
        _stack->addWidget(_list);
        _failure = kitProse(counter_text::notifyFailed(), 15, 340, this);
        _failure->setObjectName(QStringLiteral("counter-forgot-failure"));
        _failure->setAlignment(Qt::AlignCenter);
        auto* failurePage = new QWidget(this);
        auto* failureLayout = new QVBoxLayout(failurePage);
        failureLayout->addWidget(_failure, 0, Qt::AlignCenter);
        _stack->addWidget(failurePage);
        // The item is null when the list loses its current row, and `_filling` is set while fill()
        // itself moves the current row; neither is a pick by the user, so neither reaches the
        // state.
        connect(_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
            if (!item || _filling) return;
            _state->select(item->data(kForgotPinUserIdRole).toString());
        });
    }

    // The list is filled before its page is raised, so outdated rows are not shown. An offline
    // view shares the failure page, but only until the hook's timer closes the dialog.
    void refresh() {
        using View = ForgotPinSheetState::View;
        switch (_state->view()) {
        case View::loading:
            _stack->setCurrentIndex(0);
            break;
        case View::list:
            fill();
            _stack->setCurrentIndex(1);
            break;
        case View::failed:
        case View::offline:
            _stack->setCurrentIndex(2);
            break;
        }
    }
    QListWidget* list() const { return _list; }

private:
    // Creates rows only when their count differs from the staff's, then rewrites every text. The
    // name is read afresh from staff() each time, so the tick mark moves with the selection and is
    // not added twice. Row i and staff()[i] are taken as the same person, so both must keep one
    // order.
    void fill() {
        _filling = true;
        if (_list->count() != _state->staff().size()) {
            _list->clear();
            for (const CounterStaff& person : _state->staff()) {
                auto* item = new QListWidgetItem(person.fullName, _list);
                item->setData(kForgotPinUserIdRole, person.userId);
            }
        }
        const QString selected = _state->selected().value_or(QString());
        for (int i = 0; i < _list->count(); ++i) {
            QListWidgetItem* item = _list->item(i);
            const bool chosen = item->data(kForgotPinUserIdRole).toString() == selected;
            const QString name = _state->staff()[i].fullName;
            item->setText(chosen ? name + QStringLiteral("  ✓") : name);
            if (chosen) _list->setCurrentItem(item);
        }
        // From here on a change of the current row counts as the user's pick again.
        _filling = false;
    }

    std::shared_ptr<ForgotPinSheetState> _state;
    QStackedLayout* _stack;
    QListWidget* _list;
    QLabel* _failure;
    bool _filling = false;
};

}  // namespace

// The builder keeps only a pointer to `container`, so the container must stay alive while this
// task runs.
QCoro::Task<ForgotPinOutcome> showForgotPinSheet(QWidget* context, ProviderContainer& container) {
    ProviderContainer* c = &container;
    const V1DialogBuilder builder = [c](V1DialogRoute& route) -> QWidget* {
        // Becomes null when the route is destroyed; callbacks that may run late test it before
        // use.
        QPointer<V1DialogRoute> r(&route);
        auto body = std::make_shared<QPointer<ForgotPinBody>>();
        auto cancel = std::make_shared<QPointer<V1Button>>();
        auto notify = std::make_shared<QPointer<V1Button>>();
        // The state wants its callback before the widgets it updates exist. An empty function is
        // shared now and assigned below; until then the callback does nothing.
        auto hook = std::make_shared<std::function<void()>>();
        auto state = std::make_shared<ForgotPinSheetState>(*c, [hook] {
            if (*hook) (*hook)();
        });
        // The state's callback owns the hook, so a strong pointer to the state inside the hook
        // would form a cycle and neither would be freed.
        std::weak_ptr<ForgotPinSheetState> weakState = state;
        auto refreshButtons = [weakState, cancel, notify] {
            auto s = weakState.lock();
            if (!s) return;
            if (*cancel) (*cancel)->setEnabled(s->canCancel());
            if (*notify) (*notify)->setEnabled(s->canNotify());
        };
        *hook = [body, refreshButtons, r, weakState] {
            auto s = weakState.lock();
            if (!s || !r || r->isClosed()) return;
            if (*body) (*body)->refresh();
            refreshButtons();
            if (s->view() == ForgotPinSheetState::View::offline) {
                // Closes itself after the current frame.
                QTimer::singleShot(0, r, [r] {
                    if (r && !r->isClosed()) r->close(ForgotPinOutcome::offline);
                });
            }
        };
        // The connection also holds a strong reference to the state, as the body and the button
        // handlers do.
        QObject::connect(&route, &V1DialogRoute::closing, &route, [state] { state->close(); });
        *body = new ForgotPinBody(state, nullptr);
        *cancel = new V1Button(counter_text::cancel(), [r, state] {
            if (r && state->canCancel()) r->dismiss();
        });
        (*cancel)->setObjectName(QStringLiteral("counter-forgot-cancel"));
        *notify = new V1Button(counter_text::notifyManager(), [r, state] {
            if (!state->canNotify()) return;
            // The lambda captures nothing and takes its values as parameters: a coroutine copies
            // parameters into its frame, while captures would die with the temporary lambda. The
            // state so lives through the await, and the route is tested again after it because the
            // dialog may have closed meanwhile. Without an outcome the dialog stays open.
            [](std::shared_ptr<ForgotPinSheetState> s, QPointer<V1DialogRoute> route) -> QCoro::Task<void> {
                const std::optional<ForgotPinOutcome> outcome = co_await s->notify();
                if (outcome && route && !route->isClosed()) route->close(*outcome);
            }(state, r);
        });
        (*notify)->setObjectName(QStringLiteral("counter-forgot-notify"));
        (*body)->refresh();
        refreshButtons();
        // Started last, so that a change it reports finds the hook, the body and the buttons in
        // place.
        state->load();
        return new V1Dialog(route, V1DialogOptions{.title = counter_text::chooseYourName(),
                                                   .body = *body,
                                                   .width = 400,
                                                   .actions = {*cancel, *notify},
                                                   .showCloseButton = true,
                                                   .bodyInsets = QMargins(20, 16, 20, 8)});
    };
    const std::optional<ForgotPinOutcome> outcome = co_await showV1Dialog<ForgotPinOutcome>(context, builder, true);
    // A dialog closed without a value gives an empty optional, which counts as cancelled.
    co_return outcome.value_or(ForgotPinOutcome::cancelled);
}

}  // namespace vyk
