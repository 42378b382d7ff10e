#pragma once

#include <QString>
#include <vector>

#include "ui/widgets/kit_tile_grid.h"

namespace vyk {

/// One tile of the table grid.
struct TableTileItem {
    QString name;
    QString detail;  ///< the seats line, "" when none
    bool occupied = false;
};

/// The tables of one area as square tiles followed by an "add" tile, on the
/// kit's tile grid. Arrows move the current tile; Enter or Space edit it (or
/// add on the add tile), Delete deletes it, Insert adds.
class TableTileGrid : public KitTileGrid {
    Q_OBJECT
public:
    static constexpr int kTile = 130;
    static constexpr int kGap = 12;

    explicit TableTileGrid(QWidget* parent = nullptr);

    void setItems(std::vector<TableTileItem> items, QString addLabel);
    int count() const override { return int(_items.size()) + 1; }  ///< tiles with the add tile
    /// The delete cross of a table tile, in viewport coordinates.
    QRect crossRect(int index) const;

signals:
    void editRequested(int index);
    void deleteRequested(int index);
    void addRequested();

protected:
    void paintTile(QPainter& painter, const QRect& tile, int index, bool current, bool focused) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void activate(int index);

    std::vector<TableTileItem> _items;
    QString _addLabel;
};

}  // namespace vyk
