#pragma once

// The XML of the legacy web service: a byte-exact writer of ordered values and
// a capped reader into a small element tree with case-insensitive lookups.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "domain/date_time.h"
#include "domain/decimal.h"

namespace vyk {

struct QjXmlEntry;
class QjXmlMap;

/// Repeated children: each pair is (child element name, its fields).
using QjXmlPairs = std::vector<std::pair<QString, QjXmlMap>>;

/// An ordered set of named values, written in insertion order. Adding an
/// absent optional records an entry that writes nothing.
class QjXmlMap {
public:
    QjXmlMap();
    QjXmlMap(const QjXmlMap& other);
    QjXmlMap(QjXmlMap&& other) noexcept;
    QjXmlMap& operator=(const QjXmlMap& other);
    QjXmlMap& operator=(QjXmlMap&& other) noexcept;
    ~QjXmlMap();

    /// Room for this many entries, to spare reallocations.
    QjXmlMap& reserve(std::size_t entries);

    QjXmlMap& add(const QString& name, const QString& text);
    QjXmlMap& add(const QString& name, const char* text);
    QjXmlMap& add(const QString& name, const std::optional<QString>& text);
    QjXmlMap& add(const QString& name, const Decimal& value);
    QjXmlMap& add(const QString& name, std::int64_t value);
    QjXmlMap& add(const QString& name, int value);
    QjXmlMap& add(const QString& name, bool value);
    QjXmlMap& add(const QString& name, const DateTime& value);
    QjXmlMap& add(const QString& name, const std::optional<DateTime>& value);
    QjXmlMap& add(const QString& name, QjXmlMap nested);
    QjXmlMap& add(const QString& name, QjXmlPairs repeated);

    const std::vector<QjXmlEntry>& entries() const { return _entries; }

private:
    std::vector<QjXmlEntry> _entries;
};

/// One value of a map: absent, a leaf (text, whole number, decimal, truth
/// value, date and time), a nested map or repeated children.
using QjXmlValue = std::variant<std::monostate, QString, std::int64_t, Decimal, bool, DateTime, QjXmlMap, QjXmlPairs>;

struct QjXmlEntry {
    QString name;
    QjXmlValue value;
};

/// Raised when a reply is not well-formed XML or passes one of the reader's
/// limits; the message is the parser's.
class QjXmlParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A node of a parsed document: the document itself, an element or a text
/// (character data, CDATA and white space alike). Documents and elements hold
/// their children in document order.
class QjXmlNode {
public:
    enum class Kind { document, element, text };

    QjXmlNode(Kind kind, QString name);
    /// An element whose key is already made.
    QjXmlNode(QString name, QString key);
    QjXmlNode(QjXmlNode&& other) noexcept;
    QjXmlNode& operator=(QjXmlNode&& other) noexcept;
    QjXmlNode(const QjXmlNode&) = delete;
    QjXmlNode& operator=(const QjXmlNode&) = delete;
    ~QjXmlNode();

    Kind kind() const { return _kind; }
    bool isElement() const { return _kind == Kind::element; }
    bool isText() const { return _kind == Kind::text; }
    /// Element name as written, prefix included.
    const QString& name() const { return _name; }
    /// Element name without its prefix, lower-cased: what lookups compare.
    const QString& key() const { return _key; }
    /// The characters of a text node.
    const QString& value() const { return _name; }
    const std::vector<QjXmlNode>& children() const { return _children; }
    /// Child elements only, in document order.
    std::vector<const QjXmlNode*> elements() const;
    /// The first element child (the root element of a document), or null.
    const QjXmlNode* firstElement() const;
    /// The first child element whose key equals `name` lower-cased. Nodes with
    /// many children index them by key on the first lookup.
    const QjXmlNode* childNamed(QStringView name) const;

private:
    friend class QjXmlBuilder;
    struct Index;

    Kind _kind;
    QString _name;
    QString _key;
    std::vector<QjXmlNode> _children;
    mutable std::unique_ptr<Index> _index;
};

/// What the reader takes at most; past any limit a text fails like
/// malformed XML. Depth counts elements from the root (1).
struct QjXmlLimits {
    qsizetype maxTextBytes = 64 * 1024 * 1024;
    int maxDepth = 64;
    qsizetype maxNodes = 8'000'000;  ///< elements and texts
};

/// The legacy service's XML.
class QjXml {
public:
    static constexpr qsizetype kMaxTextBytes = QjXmlLimits{}.maxTextBytes;
    static constexpr int kMaxDepth = QjXmlLimits{}.maxDepth;
    static constexpr qsizetype kMaxNodes = QjXmlLimits{}.maxNodes;

    /// The whole document: the root element holding `fields`, pretty-printed
    /// with two-space indents and no trailing line break.
    static QString serialize(const QString& rootName, const QjXmlMap& fields);
    /// The text form of one leaf value (before white-space folding).
    static QString formatValue(const QjXmlValue& value);
    /// 2024-03-05T09:07:03 from the value's own calendar fields.
    static QString formatDate(const DateTime& value);

    /// Parses a reply into a document node. Throws QjXmlParseError for text
    /// that is not well-formed, declares a DOCTYPE or passes a limit.
    static QjXmlNode parse(const QString& text, const QjXmlLimits& limits = {});
    static QjXmlNode parse(const QByteArray& utf8, const QjXmlLimits& limits = {});

    /// The first direct child element named `name`, compared lower-cased and
    /// without a prefix; null when there is none.
    static const QjXmlNode* child(const QjXmlNode& parent, const QString& name);
    /// All text inside that child at any depth, joined and untrimmed.
    static std::optional<QString> text(const QjXmlNode& parent, const QString& name);
    /// The text of a node itself (all its descendant text joined).
    static QString innerText(const QjXmlNode& node);
    static QString idOf(const QjXmlNode& parent, const QString& name);
    static std::int64_t intOf(const QjXmlNode& parent, const QString& name);
    static std::optional<DateTime> dateOf(const QjXmlNode& parent, const QString& name);
    static Decimal decimalOf(const QjXmlNode& parent, const QString& name);
};

}  // namespace vyk
