#pragma once

// Shared pieces of the shell's tests: a latch that holds a neighbour's work
// until the test opens it, and a neighbours set that counts calls.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QStringList>
#include <QWidget>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QLineEdit>
#include "application/container/provider_container.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "core/counter/counter_operator_notifier.h"
#include "core/counter/counter_permission_set.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "domain/counter/counter_operator.h"
#include "l10n/app_localizations.h"
#include "ui/app_root.h"

#include "support/screen_pictures.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/shift/start_shift_screen.h"
#include "ui/widgets/v1_text_input.h"
#include "ui/screens/shift/work_session_gate.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

/// Root options for a test that installs its own log: a fresh database file
/// in `dir`, nothing else overridden.
inline AppRoot::Options rootOptionsOnFreshDatabase(const QTemporaryDir& dir) {
    AppRoot::Options options;
    options.installLog = false;
    options.overrides = {databaseProvider.overrideWithValue(
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite"))))};
    return options;
}

/// Work waiting on it stays suspended until open() is called.
class Latch {
public:
    bool isOpen() const { return _open; }
    int waiting() const { return int(_waiters.size()); }
    void open() {
        _open = true;
        for (auto handle : std::exchange(_waiters, {})) handle.resume();
    }
    QCoro::Task<void> wait() {
        struct Awaiter {
            Latch& latch;
            bool await_ready() const noexcept { return latch._open; }
            void await_suspend(std::coroutine_handle<> handle) { latch._waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        co_await Awaiter{*this};
    }

private:
    bool _open = false;
    std::vector<std::coroutine_handle<>> _waiters;
};

/// Inert neighbours that record which hooks ran, in order.
struct RecordingNeighbours {
    std::shared_ptr<ShellNeighbours> hooks = ShellNeighbours::inert();
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();

    RecordingNeighbours() {
        auto log = calls;
        hooks->startSyncEngine = [log] { log->append(QStringLiteral("startSyncEngine")); };
        hooks->startPeriodicPull = [log] { log->append(QStringLiteral("startPeriodicPull")); };
        hooks->stopPeriodicPull = [log] { log->append(QStringLiteral("stopPeriodicPull")); };
        hooks->loadPromotionsFromDb = [log]() -> QCoro::Task<void> {
            log->append(QStringLiteral("loadPromotionsFromDb"));
            co_return;
        };
        hooks->syncAllInBackground = [log] { log->append(QStringLiteral("syncAllInBackground")); };
        hooks->refreshDesignedTemplates = [log] { log->append(QStringLiteral("refreshDesignedTemplates")); };
        hooks->startPeriodicUpdateCheck = [log] { log->append(QStringLiteral("startPeriodicUpdateCheck")); };
        hooks->setPasswordUserAsOperator = [log](const Session&) {
            log->append(QStringLiteral("setPasswordUserAsOperator"));
        };
        hooks->saveCounterDeviceSession = [log](const Session&) {
            log->append(QStringLiteral("saveCounterDeviceSession"));
        };
    }
    bool called(const QString& name) const { return calls->contains(name); }
};

/// A whole application for a test that installs its own log: over `database`,
/// with `neighbours`' hooks, shown at 1280 × 800 and waited for until it has
/// started (a failure when it does not).
inline std::unique_ptr<AppRoot> startShownRoot(const QStringList& arguments, std::shared_ptr<db::PosDatabase> database,
                                               const RecordingNeighbours& neighbours) {
    AppRoot::Options options;
    options.installLog = false;
    options.overrides = {databaseProvider.overrideWithValue(std::move(database)),
                         shellNeighboursProvider.overrideWithValue(neighbours.hooks)};
    auto root = std::make_unique<AppRoot>(arguments, options);
    root->resize(1280, 800);
    root->show();
    EXPECT_TRUE(waitUntil([&] { return root->started(); }));
    return root;
}

/// The shop is in counter mode: the signed-in user takes the counter, as the
/// real sign-in hook does (the tests' neighbours only record it).
/// From the login screen: signs in as `user` by keyboard, waits for the
/// store list and presses Enter on the first card `pick` takes. Whether it
/// got that far; the caller waits for the route the store leads to.
inline bool signInAndPickStore(AppRoot& root, const QString& user, const QString& password, const QString& domain,
                               const std::function<bool(const LocationInfo&)>& pick) {
    auto* login = qobject_cast<LoginScreen*>(root.router()->currentPage());
    EXPECT_NE(login, nullptr);
    if (!login) return false;
    typeText(login->contactInput()->lineEdit(), user);
    typeText(login->passwordInput()->lineEdit(), password);
    typeText(login->accessCodeInput()->lineEdit(), domain);
    press(login->accessCodeInput()->lineEdit(), Qt::Key_Return);
    const bool atLocation = waitUntil([&] { return root.router()->currentPath() == QLatin1String("/location"); });
    EXPECT_TRUE(atLocation);
    // Read the page anew each turn: a store that picks itself replaces it.
    QPointer<LocationSelectScreen> location;
    const bool listed = waitUntil([&] {
        location = qobject_cast<LocationSelectScreen*>(root.router()->currentPage());
        return location && !location->cards().empty();
    });
    EXPECT_TRUE(listed);
    if (!atLocation || !listed) return false;
    for (auto* card : location->cards()) {
        if (pick(card->location())) {
            card->setFocus();
            press(card, Qt::Key_Return);
            return true;
        }
    }
    ADD_FAILURE() << "no store card to pick";
    return false;
}

inline void takeTheCounter(AppRoot& root) {
    const auto& session = root.container()->read(sessionProvider).state();
    if (!session) return;
    QSet<QString> keys;
    for (const QString& key : allCounterKeys()) keys.insert(key);
    root.container()->read(counterOperatorNotifierProvider)
        .set(CounterOperator{session->userId, session->username, session->fullName, {}, keys});
    pump();
}

/// The code this terminal stored the document `id` under (the server's,
/// once adopted); "" when it has none.
inline QString storedOrderCode(db::PosDatabase& database, const QString& id) {
    const auto rows = database.rawSelect(QStringLiteral("SELECT order_code FROM orders WHERE order_id = ?"), {id});
    return rows.empty() ? QString() : rows.front().text(u"order_code").value_or(QString());
}

/// Sends the receipts to a capture printer at 127.0.0.1:`port` on `paper`;
/// true once the setting is stored.
inline bool receiptsToCapturePrinter(ProviderContainer& container, quint16 port, PaperSize paper = PaperSize::k80) {
    auto pending = start(asDone(container.read(posSettingsProvider).update([port, paper](PosSettings s) {
        s.printerTransport = PrinterTransport::tcp;
        s.printerHost = QStringLiteral("127.0.0.1");
        s.printerPort = port;
        s.paperSize = paper;
        return s;
    })));
    return waitUntil([&] { return pending.finished(); });
}

/// On a sale route whose store requires shifts: waits for the start-shift
/// screen inside `root`, types the opening cash into its focused field and
/// presses Enter, then waits until the gate shows the sale page. The page.
inline QWidget* openShiftByKeys(QWidget* root, const QString& openingCash = QStringLiteral("500000")) {
    StartShiftScreen* screen = nullptr;
    const bool asked = waitUntil([&] {
        screen = root->findChild<StartShiftScreen*>();
        return screen != nullptr && screen->isVisible();
    }, 15000);
    EXPECT_TRUE(asked) << "no start-shift screen";
    if (!asked) return nullptr;
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(screen->amountField()));
    typeText(screen->amountField(), openingCash);
    press(screen->amountField(), Qt::Key_Return);
    WorkSessionGate* gate = nullptr;
    const bool opened = waitUntil([&] {
        gate = root->findChild<WorkSessionGate*>();
        return gate && gate->child() && gate->child()->isVisible();
    });
    EXPECT_TRUE(opened) << "the shift did not open";
    return opened ? gate->child() : nullptr;
}

/// Renders `widget` to build/<preset>/screens/shell/<name>_<language>.png in
/// the language the application speaks now, checked for cut text.
inline void saveShellScreen(QWidget* widget, const QString& name) {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    savePicture(widget, QStringLiteral("shell"), name, appL10n().localeName());
}

/// Stores `language` as the device's language and waits until the texts
/// follow it (a language only applied would fall back to the stored one when
/// the settings are next saved); the page on top is built again in it.
inline bool storeDeviceLanguage(ProviderContainer& container, const QString& language) {
    auto& settings = container.read(posSettingsProvider);
    auto saved = start(asDone(settings.update([language](const PosSettings& current) {
        PosSettings next = current;
        next.localeCode = language;
        return next;
    })));
    const bool stored = waitUntil([&] { return saved.finished(); }) &&
                        waitUntil([&] { return appL10n().localeName() == language; });
    EXPECT_TRUE(stored) << "the device's language stays " << appL10n().localeName().toStdString();
    pump(10);
    return stored;
}

/// Draws the page on top of `root` in each of the three languages: stores
/// each as the device's language in turn, so the page is built again in it,
/// waits until `ready` says the new page shows what the picture is of, and
/// saves screens/shell/<name>_<language>.png. The device's language before is
/// stored again after. For pages whose state outlives their widgets.
inline void saveShellScreenInEachLanguage(AppRoot& root, const QString& name, const std::function<bool()>& ready) {
    const QString before = appL10n().localeName();
    for (const QString& language : pictureLanguages()) {
        if (!storeDeviceLanguage(*root.container(), language)) return;
        EXPECT_TRUE(waitUntil(ready)) << name.toStdString() << " in " << language.toStdString();
        saveShellScreen(&root, name);
    }
    storeDeviceLanguage(*root.container(), before);
}

/// The visible widget of that object name inside `window`, if any.
inline QWidget* shownChild(QWidget* window, const QString& name) {
    for (QWidget* widget : window->findChildren<QWidget*>(name)) {
        if (widget->isVisible()) return widget;
    }
    return nullptr;
}

inline bool waitShownChild(QWidget* window, const QString& name, int limitMs = 10000) {
    return waitUntil([&] { return shownChild(window, name) != nullptr; }, limitMs);
}

inline bool waitGoneChild(QWidget* window, const QString& name, int limitMs = 10000) {
    return waitUntil([&] { return shownChild(window, name) == nullptr; }, limitMs);
}

/// The line edit named `name` once it has the focus (null if it never does).
inline QLineEdit* waitFocusedLineEdit(const QString& name, int limitMs = 5000) {
    QLineEdit* focused = nullptr;
    waitUntil(
        [&] {
            focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return focused && focused->objectName() == name;
        },
        limitMs);
    return focused && focused->objectName() == name ? focused : nullptr;
}

/// Focuses the visible button of that name inside `window` and presses Space on it.
inline void pressShownButton(QWidget* window, const QString& name) {
    QWidget* button = shownChild(window, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->setFocus();
    press(button, Qt::Key_Space);
}

/// Resizes `root` to `size` and checks that the shown "Debug" ribbon covers
/// none of the page's visible buttons: it lets clicks through, but a cashier
/// cannot read a button under it.
inline void expectRibbonClearOfButtons(QWidget* root, QSize size) {
    root->resize(size);
    pump(10);
    QWidget* ribbon = root->findChild<QWidget*>(QStringLiteral("NonProductionRibbon"));
    ASSERT_TRUE(ribbon && ribbon->isVisible());
    EXPECT_EQ(ribbon->geometry().topRight(), root->rect().topRight());
    int buttons = 0;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->window() != root->window()) continue;
        ++buttons;
        const QRect box(button->mapTo(root, QPoint(0, 0)), button->size());
        EXPECT_FALSE(ribbon->geometry().intersects(box))
            << button->metaObject()->className() << "#" << button->objectName().toStdString() << " \""
            << button->text().toStdString() << "\" at " << box.x() << "," << box.y() << " " << box.width() << "x"
            << box.height();
    }
    EXPECT_GT(buttons, 0);
}

}  // namespace vyk::test
