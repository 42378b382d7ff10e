#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;

namespace vyk {

/// A location split into its exact path and its query parameters.
struct RouteLocation {
    QString location;  ///< as asked, query included
    QString path;
    QMap<QString, QString> query;

    static RouteLocation parse(const QString& location);
    /// The name the navigation log uses: the location up to the first "?".
    QString name() const { return path; }
};

/// True for every route but the two sign-in ones ("/login", "/forgot-password").
bool isInsideRoute(const QString& path);

/// The screens of the application over one QStackedWidget: `go` replaces
/// everything shown, `push` and `pop` stack pages. Paths match exactly. Every
/// page is built guarded: a page that throws while building is replaced by
/// the dark error area and logged. Each navigation writes one "nav" line,
/// also one that an action route handles without a page.
class AppRouter : public QObject {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget*(const RouteLocation&)>;
    /// Runs in place of showing a page: true when it did what the route
    /// stands for (no page changes then), false to show `build`'s page.
    using Action = std::function<bool(const RouteLocation&)>;
    struct Route {
        QString path;
        PageBuilder build;
        /// Pushed over the current page instead of in its place: the page
        /// below stays painted under it and counts as covered.
        bool overlay = false;
        /// An action route (the customer display's window): asked first on
        /// every navigation to the path; the navigation still logs its line.
        Action action = {};
    };
    /// Another location to open instead, or none to stay.
    using Redirect = std::function<std::optional<QString>(const RouteLocation&)>;

    AppRouter(QStackedWidget* stack, std::vector<Route> routes, QObject* parent = nullptr);

    void setRedirect(Redirect redirect) { _redirect = std::move(redirect); }

    /// Replaces every page with the page of `location`. The kit dialogs open
    /// over the pages close first, and what stands over them as a route would
    /// (the counter lock) hears `stackReplacing`.
    void go(const QString& location);
    /// Replaces the top page.
    void replace(const QString& location);
    void push(const QString& location);
    /// Back to the page below; nothing when only one page is left. A page
    /// marked stale is built again as it comes back on top.
    void pop();
    /// Marks every page under the top one to be built again when it is back
    /// on top (their texts were picked in another language).
    void markPagesBelowStale();

    QString currentLocation() const;
    QString currentPath() const;
    int depth() const { return int(_entries.size()); }
    QWidget* currentPage() const;
    const std::vector<Route>& routes() const { return _routes; }

    /// Logs kit dialogs opened over `window` as "dialog" routes.
    void observeDialogs(QWidget* window);

signals:
    /// After every navigation.
    void changed();
    /// `go` is about to replace every page shown.
    void stackReplacing();

private:
    struct Entry {
        RouteLocation location;
        QPointer<QWidget> page;
        bool overlay = false;
        bool stale = false;
        /// Where the keys were when a page was pushed over this one.
        QPointer<QWidget> focusUnder;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Route* routeOf(const QString& path) const;
    /// Runs the action of `location`'s route; true when it handled the
    /// navigation. An action that throws is logged and the page shows.
    bool ranAction(const RouteLocation& location);
    /// Closes the kit dialogs open over the window, the top one first.
    void closeDialogs();
    /// Lays an overlay page over the stack and registers it as covering.
    void showOverlay(QWidget* page);

    /// `go`, also for `replace` of the only page; `announce` tells
    /// `stackReplacing` first.
    void replaceStack(const QString& location, bool announce);
    RouteLocation redirected(const QString& location) const;
    QWidget* buildPage(const RouteLocation& location);
    void removePage(Entry& entry);
    /// Gives the keys back to a page uncovered by a pop.
    void giveKeysBackTo(Entry& entry);

    QStackedWidget* _stack;
    std::vector<Route> _routes;
    Redirect _redirect;
    std::vector<Entry> _entries;
    int _dialogDepth = 0;
    QObject* _observedDialogs = nullptr;
};

}  // namespace vyk
