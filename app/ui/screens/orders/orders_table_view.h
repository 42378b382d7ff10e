#pragma once

#include <QTableView>
#include <functional>
#include <vector>

namespace vyk {

/// The orders tables (browser and lookup): painted rows, one line per cell
/// cut with an ellipsis, alternate rows shaded, the amount in bold and a
/// visible focus on the current row. Enter or Space opens the current row,
/// PageUp and PageDown go to another page where paging is handled, Escape
/// goes back.
class OrdersTableView : public QTableView {
    Q_OBJECT
public:
    explicit OrdersTableView(QWidget* parent = nullptr);

    std::function<void(int row)> onOpen;      ///< Enter, Space, a tap (browser) or a double tap (lookup)
    std::function<void(int row)> onSelect;    ///< a tap or the current row moving
    std::function<void(int step)> onPage;     ///< PageUp (-1), PageDown (+1); none: the view scrolls
    std::function<void()> onBack;             ///< Escape
    bool openOnSingleTap = true;

    /// Base widths (pixels) for the columns; `stretchWeights` (same count)
    /// share what is left. Every header and every cell text reads whole
    /// (the table scrolls sideways when they need more than its width),
    /// except in `elidingColumns`, whose free texts are cut when space runs out.
    void setColumnLayout(std::vector<int> baseWidths, std::vector<int> stretchWeights,
                         std::vector<int> elidingColumns = {});
    void setModel(QAbstractItemModel* model) override;

    /// The width a header label needs to be drawn whole.
    int headerNeed(int column) const;
    /// The width the widest cell text of a column needs to be drawn whole.
    int textNeed(int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void applyColumnLayout();
    void measureRows(int first, int last);
    void remeasure();
    std::vector<int> _textNeeds;  ///< per column, over the rows measured so far
    std::vector<int> _fixed;
    std::vector<int> _weights;
    std::vector<int> _eliding;
};

}  // namespace vyk
