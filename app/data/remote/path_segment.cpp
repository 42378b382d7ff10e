/*
 * Turns an id into one path segment; percent-encoding leaves dots alone, so "." and ".." are
 * refused beforehand.
 */
#include "data/remote/path_segment.h"

#include <QUrl>

namespace vyk {

QString pathSegment(const QString& id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw UnsafePathSegment("Refused path segment: \"" + id.toStdString() + "\"");
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

}  // namespace vyk
