#pragma once

#include <QStyledItemDelegate>

namespace vyk {

/// A manage list's row: a round avatar with a letter, the title (struck
/// through when asked), the subtitle, and a pencil and a bin at the right.
class ManageRowDelegate : public QStyledItemDelegate {
public:
    struct Roles {
        int title;
        int subtitle;
        int struck = -1;  ///< a bool role; -1 when rows are never struck through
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

}  // namespace vyk
