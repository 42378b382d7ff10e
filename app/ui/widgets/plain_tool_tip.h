#pragma once

#include <QString>

namespace vyk {

/// A tooltip that shows `text` exactly as typed. QToolTip renders text that
/// looks like HTML as HTML, so data (a note, a product name) is escaped and
/// marked as rich text; an empty text stays empty (no tooltip).
inline QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return QString();
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

}  // namespace vyk
