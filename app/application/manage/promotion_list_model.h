#pragma once

#include <vector>

#include <QAbstractListModel>

#include "domain/promotion/promotion_program.h"

namespace vyk {

template <typename Model>
struct ManageRowSignals;

/// The promotion list's rows. A new list is laid over the shown one by id: a
/// saved or deleted program changes one row, so selection and scroll stay.
class PromotionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setPrograms(std::vector<PromotionProgram> programs);
    const PromotionProgram& program(int row) const { return _programs.at(static_cast<std::size_t>(row)); }
    /// How often the whole list was replaced (more than one row changed).
    int resets() const { return _resets; }

private:
    template <typename Model>
    friend struct ManageRowSignals;

    std::vector<PromotionProgram> _programs;
    int _resets = 0;
};

}  // namespace vyk
