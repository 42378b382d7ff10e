#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace vyk {

/// Item roles of the kitchen printer rows.
namespace kitchen_row {
inline constexpr int kSubtitleRole = Qt::UserRole + 1;
inline constexpr int kIdRole = Qt::UserRole + 2;
}  // namespace kitchen_row

/// Paints one kitchen printer row: a switch (or a check box) showing the
/// check state, the title over its subtitle, and a delete cross when rows
/// can be deleted; clicks on those parts run the row actions.
class KitchenRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Marker { switchKnob, checkBox };
    struct Actions {
        std::function<void(int row)> toggle{};
        std::function<void(int row)> remove{};  ///< empty: no delete cross
        std::function<void(int row)> open{};
    };

    KitchenRowDelegate(Marker marker, Actions actions, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    /// Where the marker and the delete cross sit in a row.
    static QRect markerRect(const QRect& row);
    static QRect deleteRect(const QRect& row);

private:
    Marker _marker;
    Actions _actions;
};

}  // namespace vyk
