/*
 * Declares the store selection screen and the state behind it. _state, _locations, _query and
 * _selection decide what rebuild() draws, and the widget pointers are filled once by the
 * constructor and then owned by Qt's parent tree. The public getters read this state without
 * changing it.
 */
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "domain/catalog/location_info.h"

class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace QCoro {
// A declaration is enough for a return type; the source file that defines the coroutines includes
// the full one.
template <typename T>
class Task;
}

namespace vyk {

class ProviderContainer;
class StoreSelection;
class V1Button;
class V1TextInput;
class LocationCard;

/// The stores the signed-in user may open, as a searchable grid of cards;
/// choosing one runs the store selection. One store opens without a tap.
class LocationSelectScreen : public QWidget {
    Q_OBJECT
public:
    // An empty list is still loaded; failed means that the request threw.
    enum class ListState { loading, failed, loaded };

    LocationSelectScreen(ProviderContainer& container, std::function<void(const QString&)> replaceRoute,
                         QWidget* parent = nullptr);
    ~LocationSelectScreen() override;

    ListState listState() const { return _state; }
    const std::vector<LocationInfo>& locations() const { return _locations; }
    std::optional<QString> lastLocationId() const { return _lastLocationId; }
    std::shared_ptr<StoreSelection> selection() const { return _selection; }
    std::vector<LocationCard*> cards() const;
    V1TextInput* searchInput() const { return _search; }
    QString errorBannerText() const;
    bool busyOverlayShown() const;

    /// Reads the store list again and starts the automatic selection on it.
    void reload();
    // Filters the cards but does not write to the search field.
    void setQuery(const QString& query);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> loadAndAutoSelect();
    QCoro::Task<std::vector<LocationInfo>> load();
    void rebuild();
    void rebuildGrid(const std::vector<LocationInfo>& shown);
    void refreshOverlays();
    QWidget* statusPanel(const QString& title, const QString& line, bool spinner, V1Button* action);
    void choose(const LocationInfo& location);

    // Held by reference, so the container must outlive the screen.
    ProviderContainer& _container;
    std::function<void(const QString&)> _replaceRoute;
    std::shared_ptr<StoreSelection> _selection;
    ListState _state = ListState::loading;
    QString _failure;
    std::vector<LocationInfo> _locations;
    std::optional<QString> _lastLocationId;
    QString _query;
    // Number of the newest load; a load holding a lower number drops its result.
    int _generation = 0;
    // Columns of the grid now shown, or 0 while a status panel takes its place.
    int _columns = 0;

    QLabel* _title = nullptr;
    QLabel* _count = nullptr;
    QLabel* _account = nullptr;
    V1TextInput* _search = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _bodyLayout = nullptr;
    QWidget* _overlay = nullptr;
    QWidget* _banner = nullptr;
    QLabel* _bannerText = nullptr;
};

}  // namespace vyk
