/*
 * Builds the storage keys of the staff bundle and the device session, separate for each account
 * and location, plus one fixed key for the active session.
 */
#include "core/counter/counter_secure_store.h"

namespace vyk {

QString counterBundleKey(const QString& accountId, const QString& locationId) {
    return QStringLiteral("counter.bundle.") + accountId + u'.' + locationId;
}

QString counterSessionKey(const QString& accountId, const QString& locationId) {
    return QStringLiteral("counter.session.") + accountId + u'.' + locationId;
}

QString counterSessionActiveKey() {
    return QStringLiteral("counter.session.active");
}

}  // namespace vyk
