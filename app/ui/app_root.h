#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "application/container/provider_container.h"
#include "core/app_version.h"

class QStackedWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class AppFullscreen;
class AppRouter;
class CornerRibbon;
class StatusBanners;
class CustomerDisplayWindows;
class WindowControl;

/// The application's root widget, shown by the runner inside its window. It
/// is returned at once; its start-up runs as a task that installs the log and
/// the error handlers, loads the device settings, chooses the first route and
/// builds the router. The provider container lives as long as the root.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// Per-container replacements (tests).
        std::vector<Override> overrides;
        /// The window's full-screen and maximise operations; the root's own
        /// window when none is given.
        std::shared_ptr<WindowControl> window;
        /// Installs the day-file log (tests keep their own sink).
        bool installLog = true;
        /// How long start-up waits for a kept counter device session.
        std::chrono::milliseconds resumeLimit{10000};
        /// Reads the installed package's version and build (a test's own
        /// build number); the build's own when none.
        std::function<PackageInfo()> packageInfo;
    };

    explicit AppRoot(QStringList arguments, QWidget* parent = nullptr);
    AppRoot(QStringList arguments, Options options, QWidget* parent = nullptr);
    ~AppRoot() override;

    /// The command-line arguments the runner passed on (no program path).
    const QStringList& arguments() const { return _arguments; }
    /// Null until start-up created it.
    ProviderContainer* container() const { return _container.get(); }
    /// Null until start-up built it.
    AppRouter* router() const { return _router; }
    AppFullscreen* fullscreen() const { return _fullscreen; }
    /// The update, session and sync strips under the page; null until start-up.
    StatusBanners* banners() const { return _banners; }
    /// The customer display (a window on a second screen, else the page);
    /// null until start-up.
    CustomerDisplayWindows* customerDisplay() const { return _customerDisplay; }
    bool started() const { return _started; }
    /// The text scale pages are laid out with: the system's, at most 23/17.
    double textScale() const;
    /// Whether the "Debug" ribbon of a non-production server shows.
    bool nonProductionRibbonShown() const;

signals:
    /// Start-up finished: the router shows the first route.
    void startupFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QCoro::Task<void> startUp();
    QCoro::Task<void> loadDeviceSettings();
    QCoro::Task<QString> chooseFirstRoute(bool handOff);
    void buildRouter(const QString& firstRoute);
    void watchSession();
    void watchDeviceSettings();
    /// Builds the page on top again in the current language, keeping what
    /// a page that can carries over.
    void rebuildTopPageForLocale();
    void placeRibbon();
    /// Puts the status strips' buttons right after the current page's last
    /// focusable control; a page that keeps its own Tab round takes them in.
    void chainBannersAfterPage();
    /// "--exit-after-first-frame": once the first page has painted, prints
    /// the peak resident size and quits (the start-up benchmark).
    void exitAfterFirstFrame();

    QStringList _arguments;
    Options _options;
    std::unique_ptr<ProviderContainer> _container;
    std::vector<Subscription> _subscriptions;
    QStackedWidget* _stack = nullptr;
    AppRouter* _router = nullptr;
    AppFullscreen* _fullscreen = nullptr;
    CornerRibbon* _ribbon = nullptr;
    StatusBanners* _banners = nullptr;
    CustomerDisplayWindows* _customerDisplay = nullptr;
    QPointer<QWidget> _watchedWindow;
    QPointer<QWidget> _firstFramePage;
    bool _started = false;
    bool _paidQrRecoveryStarted = false;
};

/// Opens the customer display of the root that `anyWidget` belongs to
/// ("Turn on 2nd screen"); nothing outside a started root.
void openCustomerDisplay(QWidget* anyWidget);

}  // namespace vyk
