#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace vyk {

class ProductImageEntries;

/// One member of the picture index's "items", as written: whether it is
/// usable is for the store to decide.
struct ImageIndexItem {
    QString productId;
    bool isObject = false;
    // "v" and "f" count only as text; plain members rather than optionals,
    // which g++ 12 warns about wrongly when a vector of them is rearranged.
    QString v;
    bool vIsText = false;
    QString f;
    bool fIsText = false;
    bool hasB = false;
    bool bIsNumber = false;
    qint64 b = 0;  // a fraction is cut off
};

/// The picture index's members in the order written, one per id as a decoded
/// object holds them (a repeated id takes the place of its first member and
/// the value of its last), and its "known" list when it has one.
struct ImageIndexContent {
    std::vector<ImageIndexItem> items;
    std::optional<QSet<QString>> known;
    bool isObject = false;
};

/// Reads "index.json" in one pass without building a document: 50 000
/// members open well within a tenth of a second. Throws std::runtime_error
/// on text that is not JSON.
ImageIndexContent readImageIndexJson(const QByteArray& bytes);

/// The "index.json" text without whitespace: "items" in the entries' order,
/// each with "v", "f" and "b" in that order, then "known" when there is a set.
/// Written straight to text, so 50 000 entries take one walk.
QByteArray writeImageIndexJson(const ProductImageEntries& entries, const std::optional<QSet<QString>>& known);

}  // namespace vyk
