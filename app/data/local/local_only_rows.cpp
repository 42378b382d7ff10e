/*
 * Keeps one set of ids per kind as newline-separated text in a single setting. A change reads the
 * whole set, alters it in memory and writes it back, and is skipped when it would alter nothing.
 */
#include "data/local/local_only_rows.h"

#include <QStringList>
#include <algorithm>

#include "data/local/pos_database.h"

namespace vyk {

QString LocalOnlyRows::settingKey(Kind kind) {
    return kind == Kind::Product ? QStringLiteral("local_only.products") : QStringLiteral("local_only.promotions");
}

QSet<QString> LocalOnlyRows::ids(Kind kind) const {
    const QString stored = _database.getSetting(settingKey(kind)).value_or(QString());
    // Skipping empty parts makes an absent setting an empty set; otherwise the split would yield
    // one empty id.
    const QStringList list = stored.split(u'\n', Qt::SkipEmptyParts);
    return QSet<QString>(list.begin(), list.end());
}

bool LocalOnlyRows::contains(Kind kind, const QString& id) const { return ids(kind).contains(id); }

void LocalOnlyRows::mark(Kind kind, const QString& id) {
    if (id.isEmpty()) return;
    QSet<QString> current = ids(kind);
    if (current.contains(id)) return;
    current.insert(id);
    store(kind, current);
}

void LocalOnlyRows::unmark(Kind kind, const QString& id) {
    QSet<QString> current = ids(kind);
    if (!current.remove(id)) return;
    store(kind, current);
}

void LocalOnlyRows::store(Kind kind, const QSet<QString>& ids) {
    // Sorted so the stored text does not depend on the hash order.
    QStringList list(ids.begin(), ids.end());
    std::sort(list.begin(), list.end());
    // The newline is the separator, so an id must not contain one: "a\nb" would be read back as
    // two ids.
    _database.setSetting(settingKey(kind), list.join(u'\n'));
}

}  // namespace vyk
