#pragma once

#include <QAbstractListModel>
#include <QSet>

namespace vyk {

class FavoritePickerState;

/// The picker's check rows over the catalogue: the products the search
/// shows, ticked when in the list, disabled while a tick runs.
class FavoritePickerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProductIdRole = Qt::UserRole + 1, CodeRole };

    explicit FavoritePickerModel(FavoritePickerState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QString productIdAt(int row) const;

private:
    FavoritePickerState& _state;
    QSet<QString> _ticked;
};

}  // namespace vyk
