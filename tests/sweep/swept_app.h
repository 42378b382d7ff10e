#pragma once

// The whole application the sweep presses through: the root on a fresh
// database against the demo store on 127.0.0.1, receipts to a capture
// printer, signed in as the store's manager in one language.
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "core/log_test_support.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "support/tcp_capture_server.h"
#include "sweep/press_sweep.h"
#include "ui/app_root.h"
#include "ui/shell_test_support.h"

namespace vyk::test::sweep {

enum class Shop { minimart, restaurant };

/// How far a new application goes before a route's state is built.
enum class Reach {
    signInPage,  ///< started, nobody signed in
    shiftAsked,  ///< signed in, the shop picked, the start-shift screen shown
    sale,        ///< the shift open and the catalogue pulled
};

class SweptApp {
public:
    SweptApp(QString language, Shop shop);
    ~SweptApp();

    /// A new application on a new database, as far as `reach`; false (with
    /// a failure) when it did not get there. Starting again serves when the
    /// last press left something a fresh state cannot be built from.
    bool start(Reach reach = Reach::sale);
    /// The store publishes a newer release than the application's, so the
    /// version dialog's check opens the update dialog. The offer the sign-in
    /// page shows once is dismissed as a cashier does.
    void offerRelease();
    /// The three strips under the page shown with their buttons: the update
    /// (the release offered before the start), the expired sign-in (its
    /// dialog closed as a cashier does) and a failed data download. False
    /// when one does not show.
    bool showEveryBanner();

    AppRoot& root() { return *_root; }
    ProviderContainer& container() { return *_root->container(); }
    QString path() const;
    bool signedIn();
    const Host& host() const { return _host; }
    DemoStore& store() { return *_store; }
    const QString& language() const { return _language; }
    /// The manager's full name, as the screens show it.
    static QString managerName() { return QStringLiteral("Trần Thị Quản Lý"); }

private:
    bool signInAndOpenShift(Reach reach);

    QString _language;
    Shop _shop;
    std::unique_ptr<QTemporaryDir> _dir;
    std::shared_ptr<testing::CapturingLogSink> _sink = std::make_shared<testing::CapturingLogSink>();
    FakeWebService _service;
    std::unique_ptr<DemoStore> _store;
    RecordingNeighbours _neighbours;
    TcpCaptureServer _printer;
    std::unique_ptr<AppRoot> _root;
    LanguageScope _languageScope;
    Host _host;
    bool _releaseOffered = false;
};

}  // namespace vyk::test::sweep
