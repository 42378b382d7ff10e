/*
 * Splits a product note into its tags in a single pass over the text.
 */
#include "domain/category/note_tags.h"

namespace vyk {

QStringList parseNoteTags(const std::optional<QString>& note) {
    QStringList tags;
    if (!note || note->isEmpty()) return tags;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QString tag = note->mid(start, end - start).trimmed();
        if (!tag.isEmpty()) tags.append(tag);
        start = end + 1;
    };
    for (qsizetype i = 0; i < note->size(); ++i) {
        const QChar c = note->at(i);
        // In "a\r\nb" the piece between the two break characters is empty and gets dropped,
        // leaving "a" and "b".
        if (c == u',' || c == u'\r' || c == u'\n') take(i);
    }
    take(note->size());
    return tags;
}

}  // namespace vyk
