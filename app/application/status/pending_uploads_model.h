#pragma once

#include <QAbstractListModel>
#include <functional>

#include "application/providers/pending_sync_provider.h"
#include "domain/date_time.h"

namespace vyk {

/// The pending-uploads rows for a list view: texts are made when a row is
/// painted, so a reload of 200 rows costs one reset.
class PendingUploadsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, FailedRole, OrderKindRole };

    explicit PendingUploadsModel(std::function<DateTime()> clock = {}, QObject* parent = nullptr);

    void setList(const PendingSyncList& list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::function<DateTime()> _clock;
    std::vector<PendingSyncDoc> _docs;
};

}  // namespace vyk
