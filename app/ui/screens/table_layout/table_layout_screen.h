#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QProgressBar;
class QStackedLayout;

namespace vyk {

class ProviderContainer;
class TableLayoutState;
class TableTileGrid;
class V1Button;
class V1NavStrip;
struct Area;
struct DiningTable;

/// The editor of areas and tables on "/settings/tables": a strip of area
/// chips and the tables of the chosen area as a tile grid. It binds
/// TableLayoutState, which makes every decision.
class TableLayoutScreen : public QWidget {
    Q_OBJECT
public:
    TableLayoutScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);
    ~TableLayoutScreen() override;

    TableLayoutState& state() { return *_state; }
    TableTileGrid* grid() const { return _grid; }
    V1NavStrip* areaStrip() const { return _strip; }

    /// The prompts, for the chips and tiles (and tests that drive them).
    QCoro::Task<void> addArea();
    QCoro::Task<void> editArea(Area area);
    QCoro::Task<void> deleteArea(Area area);
    QCoro::Task<void> addTable();
    QCoro::Task<void> editTable(DiningTable table);
    QCoro::Task<void> deleteTable(DiningTable table);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void rebuildChips();
    void focusTheTables();
    QCoro::Task<bool> confirm(QString question);

    std::unique_ptr<TableLayoutState> _state;
    QStackedLayout* _pages = nullptr;
    V1NavStrip* _strip = nullptr;
    TableTileGrid* _grid = nullptr;
    QProgressBar* _busy = nullptr;
    V1Button* _addAreaTop = nullptr;
    QString _chipsShown;  ///< what the chips were built from, to rebuild only on change
};

}  // namespace vyk
