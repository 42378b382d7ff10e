#pragma once

#include <functional>

#include <QStyledItemDelegate>

class QEvent;
class QAbstractItemView;
class QObject;

namespace vyk {

/// A manage list's row: a round avatar (the row's picture, else a letter or
/// a person sign), the title (struck
/// through when asked), the subtitle, and a pencil and a bin at the right.
class ManageRowDelegate : public QStyledItemDelegate {
public:
    struct Roles {
        int title;
        int subtitle;
        int struck = -1;  ///< a bool role; -1 when rows are never struck through
        int image = -1;   ///< the row's picture as base64 text; -1 when rows have none
        /// The letter drawn when there is no picture; -1: the title's first.
        int letter = -1;
        bool personFallback = false;  ///< a person sign instead of a letter
    };
    ManageRowDelegate(Roles roles, QObject* parent = nullptr) : QStyledItemDelegate(parent), _roles(roles) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kRowHeight = 64;
    /// The bin's area in a row of `rowRect` (a click there deletes).
    static QRect deleteArea(const QRect& rowRect);

private:
    Roles _roles;
};

/// The list keys and taps every manage list shares: Enter edits the current
/// row, Delete asks to delete it, a tap edits its row or, on the bin, asks.
/// True when `event` (seen by a filter on `list` and its viewport) was one.
bool handleManageListEvent(QAbstractItemView* list, QObject* watched, QEvent* event, const std::function<void(int)>& edit,
                           const std::function<void(int)>& askDelete);

}  // namespace vyk
