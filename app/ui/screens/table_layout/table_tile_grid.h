#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <vector>

namespace vyk {

/// One tile of the table grid.
struct TableTileItem {
    QString name;
    QString detail;  ///< the seats line, "" when none
    bool occupied = false;
};

/// The tables of one area as square tiles followed by an "add" tile, painted
/// by this view: positions follow from the index (row = index / columns), so
/// a long layout costs no widgets. Arrows move the current tile; Enter or
/// Space edit it (or add on the add tile), Delete deletes it, Insert adds.
class TableTileGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kTile = 130;
    static constexpr int kGap = 12;

    explicit TableTileGrid(QWidget* parent = nullptr);

    void setItems(std::vector<TableTileItem> items, QString addLabel);
    int count() const { return int(_items.size()) + 1; }  ///< tiles with the add tile
    int current() const { return _current; }
    void setCurrent(int index);
    int columns() const;
    /// The tile's box in viewport coordinates.
    QRect tileRect(int index) const;
    /// The delete cross of a table tile, in viewport coordinates.
    QRect crossRect(int index) const;

signals:
    void editRequested(int index);
    void deleteRequested(int index);
    void addRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int indexAt(QPoint point) const;
    void activate(int index);
    void updateScrollRange();
    void ensureVisible(int index);

    std::vector<TableTileItem> _items;
    QString _addLabel;
    int _current = 0;
};

}  // namespace vyk
