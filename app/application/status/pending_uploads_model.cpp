/*
 * Serves the unsent documents as a flat, read-only list that is replaced as a whole. Row texts are
 * not stored: data() builds them from the copied documents and the clock at each request.
 */
#include "application/status/pending_uploads_model.h"

#include "application/status/pending_uploads_texts.h"

namespace vyk {

PendingUploadsModel::PendingUploadsModel(std::function<DateTime()> clock, QObject* parent)
    : QAbstractListModel(parent), _clock(std::move(clock)) {
    // Tests the member, since the parameter has been moved from; data() calls the clock unchecked.
    if (!_clock) _clock = [] { return DateTime::now(); };
}

void PendingUploadsModel::setList(const PendingSyncList& list) {
    beginResetModel();
    _docs = list.docs;
    endResetModel();
}

int PendingUploadsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_docs.size());
}

QVariant PendingUploadsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_docs.size())) return {};
    const PendingSyncDoc& doc = _docs[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case TitleRole:
            return pendingRowTitle(doc);
        case SubtitleRole:
            return pendingRowSubtitle(doc, _clock());
        case FailedRole:
            return pendingRowFailed(doc);
        case OrderKindRole:
            return pendingRowIsOrder(doc);
        default:
            return {};
    }
}

}  // namespace vyk
