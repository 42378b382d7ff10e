#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "domain/observable.h"
#include "ui/widgets/tab_round.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace vyk {

class FavoritesScreenState;
class FavoriteTileModel;
class ProviderContainer;
class V1Button;
class V1NavStrip;

/// "/favorites": the store's favourite lists, reloaded from the server when
/// opened. Chips select a list (F2 renames, Delete asks); tiles show its
/// products (Delete removes one); the last tile opens the picker. Escape
/// goes back.
class FavoritesScreen : public TabRoundPage {
    Q_OBJECT
public:
    FavoritesScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    ~FavoritesScreen() override;

    FavoritesScreenState& state() const { return *_state; }
    QListView* tiles() const { return _tiles; }
    FavoriteTileModel* tileModel() const { return _tileModel; }
    /// The chip buttons, one per list, in list order.
    QList<V1Button*> chips() const { return _chips; }

    void openPicker();
    void removeTile(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void rebuildChips();

    ProviderContainer& _container;
    std::function<void()> _back;
    std::unique_ptr<FavoritesScreenState> _state;
    QStackedWidget* _body;
    QLabel* _error;
    V1NavStrip* _strip;
    QList<V1Button*> _chips;
    /// Each chip's own buttons in Tab order: its label, ✎ and ✕.
    QList<QList<V1Button*>> _chipControls;
    QStringList _chipKeys;
    FavoriteTileModel* _tileModel;
    QListView* _tiles;
    Subscription _catalogueWatch;
};

}  // namespace vyk
