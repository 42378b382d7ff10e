/*
 * Turns ordered maps of named values into indented XML text, and XML text into a node tree with
 * typed lookups. Writing runs from serialize through XmlWriter, which recurses over nested maps
 * and passes leaf text through folding and escaping. Reading feeds the tokens of a
 * QXmlStreamReader to QjXmlBuilder, which throws on malformed input or a passed limit, so a caller
 * never receives a half-built tree. Each element gets its folded key while the tree is built, and
 * lookups compare against that key. Lookups that return nodes point into the tree, so the document
 * must outlive them.
 */
#include "data/remote/legacy/qj_xml.h"

#include <algorithm>

#include <QXmlStreamReader>

namespace vyk {

// ---------------------------------------------------------------- the map

QjXmlMap::QjXmlMap() = default;
// The special members are defaulted here because the header declares the vector of QjXmlEntry
// while that type is still incomplete; an entry's value can itself hold a QjXmlMap.
QjXmlMap::QjXmlMap(const QjXmlMap& other) = default;
QjXmlMap::QjXmlMap(QjXmlMap&& other) noexcept = default;
QjXmlMap& QjXmlMap::operator=(const QjXmlMap& other) = default;
QjXmlMap& QjXmlMap::operator=(QjXmlMap&& other) noexcept = default;
QjXmlMap::~QjXmlMap() = default;

QjXmlMap& QjXmlMap::reserve(std::size_t entries) {
    _entries.reserve(entries);
    return *this;
}

// Names are not checked for duplicates: adding one twice writes two sibling elements, in the order
// added.
QjXmlMap& QjXmlMap::add(const QString& name, const QString& text) {
    _entries.push_back({name, text});
    return *this;
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and beats the one to QString, and the element would read "true".
QjXmlMap& QjXmlMap::add(const QString& name, const char* text) {
    return add(name, QString::fromUtf8(text));
}

// A present but empty text still writes an element, with nothing between its tags; an absent one
// becomes monostate, which the writer skips.
QjXmlMap& QjXmlMap::add(const QString& name, const std::optional<QString>& text) {
    if (text) return add(name, *text);
    _entries.push_back({name, std::monostate{}});
    return *this;
}

QjXmlMap& QjXmlMap::add(const QString& name, const Decimal& value) {
    _entries.push_back({name, value});
    return *this;
}

QjXmlMap& QjXmlMap::add(const QString& name, std::int64_t value) {
    _entries.push_back({name, value});
    return *this;
}

// An int converts equally well to std::int64_t and to bool, so without this overload such a call
// would be ambiguous.
QjXmlMap& QjXmlMap::add(const QString& name, int value) {
    return add(name, static_cast<std::int64_t>(value));
}

QjXmlMap& QjXmlMap::add(const QString& name, bool value) {
    _entries.push_back({name, value});
    return *this;
}

QjXmlMap& QjXmlMap::add(const QString& name, const DateTime& value) {
    _entries.push_back({name, value});
    return *this;
}

QjXmlMap& QjXmlMap::add(const QString& name, const std::optional<DateTime>& value) {
    if (value) return add(name, *value);
    _entries.push_back({name, std::monostate{}});
    return *this;
}

QjXmlMap& QjXmlMap::add(const QString& name, QjXmlMap nested) {
    _entries.push_back({name, std::move(nested)});
    return *this;
}

QjXmlMap& QjXmlMap::add(const QString& name, QjXmlPairs repeated) {
    _entries.push_back({name, std::move(repeated)});
    return *this;
}

// ---------------------------------------------------------------- writing

namespace {

// Characters the service cannot take raw; written as numeric references.
bool isEscapedControl(char16_t c) {
    return (c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x84) ||
           (c >= 0x86 && c <= 0x9F);
}

// Writes just the last two decimal digits, so 7 gives "07" and 123 would give "23". The value must
// not be negative.
void appendPaddedPair(QString& out, int value) {
    out += QChar(u'0' + value / 10 % 10);
    out += QChar(u'0' + value % 10);
}

// True when `text` is written as it is: no white space but single inner
// spaces, nothing to escape, no control.
bool writesAsItIs(QStringView text) {
    // An empty text counts as writable as it is, while a space at either end needs the folding
    // pass. The emptiness test comes first because front() and back() need a character.
    if (text.isEmpty() || text.front() == u' ' || text.back() == u' ') return text.isEmpty();
    char16_t previous = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            // A "]" or ">" goes to the slow path even when harmless, as only that path counts the
            // brackets before a ">". Tabs and line breaks fall under the control range here.
            if (c < 0x20 || c == 0x7F || c == u'&' || c == u'<' || c == u'>' || c == u']') return false;
            if (c == u' ' && previous == u' ') return false;
        } else if (c <= 0xA0 || ch.isSpace()) {
            return false;
        }
        previous = c;
    }
    return true;
}

// Appends `text` with white space folded as QString::simplified() folds it
// and the characters XML reserves escaped, in one pass.
void appendFoldedEscaped(QString& out, QStringView text) {
    if (writesAsItIs(text)) {
        out += text;
        return;
    }
    bool pendingSpace = false;
    bool started = false;
    int closingBrackets = 0;  // "]" written just before, for "]]>"
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (ch.isSpace()) {
            // A space is only remembered, and written once the next visible character comes.
            // Leading space is dropped because nothing has started, trailing space because nothing
            // follows: "  a \n b " becomes "a b".
            pendingSpace = started;
            continue;
        }
        if (pendingSpace) {
            out += u' ';
            pendingSpace = false;
            closingBrackets = 0;
        }
        started = true;
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                // XML forbids a raw "]]>" in character data, so a ">" is escaped after two or more
                // brackets: "a]]>b" becomes "a]]&gt;b", while "a>b" stays as it is.
                out += closingBrackets >= 2 ? QStringView(u"&gt;") : QStringView(u">");
                break;
            case 0:
                // No form of NUL is well-formed XML; a server would refuse the
                // whole document, so the character is left out.
                break;
            default:
                // The reference uses the decimal code, so U+0001 is written as "&#1;".
                if (isEscapedControl(c)) {
                    out += u"&#";
                    out += QString::number(c);
                    out += u';';
                } else {
                    out += ch;
                }
        }
        closingBrackets = c == u']' ? closingBrackets + 1 : 0;
    }
}

bool writesSomething(const QjXmlValue& value) {
    return !std::holds_alternative<std::monostate>(value);
}

// Tells whether a map would write anything inside its element. A nested map or list counts even
// when empty, because it still writes a self-closing tag; a map with nothing but absent values
// does not.
bool hasChildren(const QjXmlMap& map) {
    for (const auto& entry : map.entries()) {
        if (writesSomething(entry.value)) return true;
    }
    return false;
}

// Appends to a string owned by the caller, which must outlive the writer. Element and value call
// each other to walk nested maps, one depth level per nesting. Element names are written
// unescaped, so callers must pass valid XML names.
class XmlWriter {
public:
    explicit XmlWriter(QString& out) : _out(out) {}

    void element(const QString& name, const QjXmlMap& map, int depth) {
        if (!hasChildren(map)) {
            selfClosing(name, depth);
            return;
        }
        open(name, depth);
        for (const auto& entry : map.entries()) value(entry.name, entry.value, depth + 1);
        close(name, depth);
    }

private:
    // Four outcomes depend on the value: absent writes nothing, an empty map or list writes
    // <Name/>, an empty text writes <Name></Name>, and the rest writes its content.
    void value(const QString& name, const QjXmlValue& value, int depth) {
        if (const auto* map = std::get_if<QjXmlMap>(&value)) {
            element(name, *map, depth);
        } else if (const auto* pairs = std::get_if<QjXmlPairs>(&value)) {
            if (pairs->empty()) {
                selfClosing(name, depth);
                return;
            }
            open(name, depth);
            for (const auto& [childName, childMap] : *pairs) element(childName, childMap, depth + 1);
            close(name, depth);
        } else if (writesSomething(value)) {
            leaf(name, value, depth);
        }
    }

    // The text stays on the line of its tags, since a line break or indent inside them would
    // become part of the value when read back.
    void leaf(const QString& name, const QjXmlValue& value, int depth) {
        startLine(depth);
        _out += u'<';
        _out += name;
        _out += u'>';
        if (const auto* text = std::get_if<QString>(&value)) {
            appendFoldedEscaped(_out, *text);
        } else {
            appendFoldedEscaped(_out, QjXml::formatValue(value));
        }
        _out += u"</";
        _out += name;
        _out += u'>';
    }

    void open(const QString& name, int depth) {
        startLine(depth);
        _out += u'<';
        _out += name;
        _out += u'>';
    }

    void close(const QString& name, int depth) {
        startLine(depth);
        _out += u"</";
        _out += name;
        _out += u'>';
    }

    void selfClosing(const QString& name, int depth) {
        startLine(depth);
        _out += u'<';
        _out += name;
        _out += u"/>";
    }

    // The line break goes before each line but the first, which is recognised by the output still
    // being empty; this is why the document has no trailing break. Indents are copied in blocks of
    // up to 128 spaces, so depth 70 needs 140 and takes 128, then 12.
    void startLine(int depth) {
        static const QString kSpaces(128, u' ');
        if (!_out.isEmpty()) _out += u'\n';
        for (qsizetype left = depth * 2; left > 0; left -= kSpaces.size()) {
            _out += QStringView(kSpaces).left(std::min(left, kSpaces.size()));
        }
    }

    QString& _out;
};

}  // namespace

QString QjXml::serialize(const QString& rootName, const QjXmlMap& fields) {
    QString out;
    // The reserved size is just a guess from the number of top-level entries; a longer document
    // grows the string as usual.
    out.reserve(256 + 48 * qsizetype(fields.entries().size()));
    XmlWriter(out).element(rootName, fields, 0);
    return out;
}

// The visitor picks the branch at compile time by the exact type held, so a new leaf type in
// QjXmlValue needs its own branch here, or it would be written as empty text.
QString QjXml::formatValue(const QjXmlValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, Decimal>) {
                return v.toString();
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? QStringLiteral("true") : QStringLiteral("false");
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return QjXml::formatDate(v);
            } else {
                return QString();  // absent, maps and pairs have no leaf text
            }
        },
        value);
}

QString QjXml::formatDate(const DateTime& value) {
    const auto f = value.fields();
    QString out;
    out.reserve(19);
    // The sign is written apart so that padding covers the digits alone: year -5 gives "-0005",
    // while 12345 keeps all five digits.
    if (f.year < 0) out += u'-';
    const int year = f.year < 0 ? -f.year : f.year;
    if (year < 1000)
        out += QString::number(year).rightJustified(4, u'0');
    else
        out += QString::number(year);
    out += u'-';
    appendPaddedPair(out, f.month);
    out += u'-';
    appendPaddedPair(out, f.day);
    out += u'T';
    appendPaddedPair(out, f.hour);
    out += u':';
    appendPaddedPair(out, f.minute);
    out += u':';
    appendPaddedPair(out, f.second);
    return out;
}

// ---------------------------------------------------------------- the tree

namespace {

// Folds one UTF-16 unit to one unit, so folding never changes a length. The size check in sameKey
// relies on that.
char16_t foldCase(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toLower(c);
}

// Drops everything up to the last colon and folds the rest, so "ns:TokenCode" becomes "tokencode".
// A name already in lower case is copied without the second pass.
QString foldedKey(QStringView name) {
    const auto colon = name.lastIndexOf(u':');
    if (colon >= 0) name = name.mid(colon + 1);
    bool lower = true;
    for (const QChar ch : name) {
        if (foldCase(ch.unicode()) != ch.unicode()) {
            lower = false;
            break;
        }
    }
    if (lower) return name.toString();
    QString key(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) key[i] = QChar(foldCase(name[i].unicode()));
    return key;
}

// `key` is already folded; `name` is compared folded, without allocating.
bool sameKey(QStringView key, QStringView name) {
    if (key.size() != name.size()) return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i].unicode() != foldCase(name[i].unicode())) return false;
    }
    return true;
}

// Folds each unit before mixing it in, so a name in any case hashes like the key it matches. It
// must fold exactly as sameKey does, or lookups through the index would miss.
std::size_t foldedHash(QStringView text) {
    std::size_t h = 1469598103934665603ull;
    for (const QChar ch : text) h = (h ^ foldCase(ch.unicode())) * 1099511628211ull;
    return h;
}

// Below this many children a scan is cheaper than building an index.
constexpr std::size_t kIndexThreshold = 8;

}  // namespace

// Child elements by key in one open-addressed table (one allocation, no
// per-entry nodes); the first child of a key holds its slot.
struct QjXmlNode::Index {
    std::vector<const QjXmlNode*> table;
    std::size_t mask = 0;

    // The table size is a power of two, so masking works as a modulo, and at least twice the
    // number of children: 8 children get 16 slots, 9 get 32. At least half the slots therefore
    // stay null, which is what ends each probe.
    explicit Index(const std::vector<QjXmlNode>& children) {
        std::size_t size = 16;
        while (size < children.size() * 2) size *= 2;
        table.assign(size, nullptr);
        mask = size - 1;
        for (const auto& node : children) {
            if (!node.isElement()) continue;
            for (std::size_t i = foldedHash(node.key()) & mask;; i = (i + 1) & mask) {
                if (!table[i]) {
                    table[i] = &node;
                    break;
                }
                if (table[i]->key() == node.key()) break;  // first one wins
            }
        }
    }

    // Probes from the hashed slot until it meets the key or an empty slot. The empty slot's null
    // is itself the answer for a missing name.
    const QjXmlNode* find(QStringView name) const {
        for (std::size_t i = foldedHash(name) & mask;; i = (i + 1) & mask) {
            const QjXmlNode* node = table[i];
            if (!node || sameKey(node->key(), name)) return node;
        }
    }
};

QjXmlNode::QjXmlNode(Kind kind, QString name) : _kind(kind), _name(std::move(name)) {
    if (_kind == Kind::element) _key = foldedKey(_name);
}

QjXmlNode::QjXmlNode(QString name, QString key) : _kind(Kind::element), _name(std::move(name)), _key(std::move(key)) {}

// These are defined once Index is complete, as unique_ptr needs the full type to delete it. A move
// hands over the vector's buffer along with the index, so the child addresses in the index stay
// valid.
QjXmlNode::QjXmlNode(QjXmlNode&& other) noexcept = default;
QjXmlNode& QjXmlNode::operator=(QjXmlNode&& other) noexcept = default;
QjXmlNode::~QjXmlNode() = default;

std::vector<const QjXmlNode*> QjXmlNode::elements() const {
    std::vector<const QjXmlNode*> out;
    for (const auto& node : _children) {
        if (node.isElement()) out.push_back(&node);
    }
    return out;
}

const QjXmlNode* QjXmlNode::firstElement() const {
    for (const auto& node : _children) {
        if (node.isElement()) return &node;
    }
    return nullptr;
}

// The name may be in any case but must carry no prefix, since keys have none. The threshold counts
// text nodes too, although these can never match.
const QjXmlNode* QjXmlNode::childNamed(QStringView name) const {
    if (_children.size() < kIndexThreshold) {
        for (const auto& node : _children) {
            if (node.isElement() && sameKey(node._key, name)) return &node;
        }
        return nullptr;
    }
    // The index is built inside a const method without a lock, so first lookups on the same node
    // must not run in parallel. It stores child addresses, so the children must not change
    // afterwards.
    if (!_index) _index = std::make_unique<Index>(_children);
    return _index->find(name);
}

// ---------------------------------------------------------------- reading

// Element names repeat through a reply: each distinct name and its key are
// made once and shared by every element that bears it.
class NameCache {
public:
    std::pair<QString, QString> get(QStringView name) {
        // Growing happens before probing, so the slot reference below stays valid and a free slot
        // is certain to exist. The table starts at 64 slots and doubles when a lookup finds 32
        // names in it.
        if (_table.size() < 2 * (_count + 1)) grow();
        for (std::size_t i = hashOf(name) & (_table.size() - 1);; i = (i + 1) & (_table.size() - 1)) {
            auto& slot = _table[i];
            // A null name marks a free slot, which works because an element name is never empty.
            if (slot.first.isNull()) {
                slot = {name.toString(), foldedKey(name)};
                ++_count;
                return slot;
            }
            if (slot.first == name) return slot;
        }
    }

private:
    static std::size_t hashOf(QStringView text) { return qHash(text); }
    void grow() {
        std::vector<std::pair<QString, QString>> old(_table.empty() ? 64 : _table.size() * 2);
        // After the swap the member is the larger empty table and the local holds the old entries.
        // Each is placed anew because its slot depends on the table size; no comparison is needed,
        // as the names are distinct.
        old.swap(_table);
        for (auto& entry : old) {
            if (entry.first.isNull()) continue;
            for (std::size_t i = hashOf(entry.first) & (_table.size() - 1);; i = (i + 1) & (_table.size() - 1)) {
                if (_table[i].first.isNull()) {
                    _table[i] = std::move(entry);
                    break;
                }
            }
        }
    }

    std::vector<std::pair<QString, QString>> _table;
    std::size_t _count = 0;
};

class QjXmlBuilder {
public:
    static QjXmlNode build(QXmlStreamReader& reader, const QjXmlLimits& limits) {
        // With namespace processing off, a prefix without a declaration is accepted and stays in
        // the qualified name; foldedKey strips it for lookups.
        reader.setNamespaceProcessing(false);
        QjXmlNode document(QjXmlNode::Kind::document, QString());
        // The stack holds the path from the document to the innermost open element. Its pointers
        // stay valid because children are added to the top node alone: a vector that reallocates
        // holds closed siblings, never a node still on the stack.
        std::vector<QjXmlNode*> open{&document};
        NameCache names;
        qsizetype nodes = 0;
        // Always throws, so the break after a call to it is never reached.
        const auto fail = [&reader](const char* what) {
            throw QjXmlParseError(QStringLiteral("%1 at line %2, column %3")
                                      .arg(QLatin1String(what))
                                      .arg(reader.lineNumber())
                                      .arg(reader.columnNumber())
                                      .toStdString());
        };
        const auto count = [&] {
            if (++nodes > limits.maxNodes) fail("too many XML nodes");
        };
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
                case QXmlStreamReader::DTD:
                    // A DOCTYPE could declare entities that expand on reading.
                    fail("DOCTYPE not allowed");
                    break;
                case QXmlStreamReader::EntityReference:
                    fail("undeclared entity");
                    break;
                case QXmlStreamReader::StartElement: {
                    // The stack includes the document, so its size equals the depth of the element
                    // about to open. With a limit of 64, the 64th level passes and the 65th fails.
                    if (static_cast<int>(open.size()) > limits.maxDepth) fail("XML nested too deep");
                    count();
                    auto& children = open.back()->_children;
                    auto [name, key] = names.get(reader.qualifiedName());
                    children.push_back(QjXmlNode(std::move(name), std::move(key)));
                    open.push_back(&children.back());
                    break;
                }
                case QXmlStreamReader::EndElement:
                    open.pop_back();
                    break;
                case QXmlStreamReader::Characters:
                    // Text outside the root element is dropped and not counted. Inside it, one run
                    // of text may arrive in several pieces and become several nodes, which
                    // innerText joins again.
                    if (open.size() > 1) {
                        count();
                        open.back()->_children.emplace_back(QjXmlNode::Kind::text, reader.text().toString());
                    }
                    break;
                default:
                    break;  // declarations, comments, processing instructions
            }
        }
        // The loop also ends on an error, because atEnd() is then true. Without this check a
        // truncated reply would pass as a shorter document.
        if (reader.hasError()) {
            throw QjXmlParseError(QStringLiteral("%1 at line %2, column %3")
                                      .arg(reader.errorString())
                                      .arg(reader.lineNumber())
                                      .arg(reader.columnNumber())
                                      .toStdString());
        }
        return document;
    }
};

// A QString counts its UTF-16 units against the byte limit: never more than
// its UTF-8 bytes for the ASCII markup that makes up most of a document.
QjXmlNode QjXml::parse(const QString& text, const QjXmlLimits& limits) {
    if (text.size() > limits.maxTextBytes) throw QjXmlParseError("XML text too large");
    QXmlStreamReader reader(text);
    return QjXmlBuilder::build(reader, limits);
}

QjXmlNode QjXml::parse(const QByteArray& utf8, const QjXmlLimits& limits) {
    if (utf8.size() > limits.maxTextBytes) throw QjXmlParseError("XML text too large");
    QXmlStreamReader reader(utf8);
    return QjXmlBuilder::build(reader, limits);
}

const QjXmlNode* QjXml::child(const QjXmlNode& parent, const QString& name) {
    return parent.childNamed(name);
}

namespace {

// Walks the subtree in document order, so <a>x<b>y</b>z</a> gives "xyz".
void appendText(const QjXmlNode& node, QString& out) {
    for (const auto& child : node.children()) {
        if (child.isText())
            out += child.value();
        else
            appendText(child, out);
    }
}

}  // namespace

QString QjXml::innerText(const QjXmlNode& node) {
    // Most elements hold one text node: share it rather than copy.
    const auto& children = node.children();
    if (children.size() == 1 && children.front().isText()) return children.front().value();
    QString out;
    appendText(node, out);
    return out;
}

// Nothing means the child is missing; a child that is there but empty gives an empty string.
std::optional<QString> QjXml::text(const QjXmlNode& parent, const QString& name) {
    const auto* node = child(parent, name);
    if (!node) return std::nullopt;
    return innerText(*node);
}

// A missing child and a blank one both give an empty string, so use text() where the difference
// matters.
QString QjXml::idOf(const QjXmlNode& parent, const QString& name) {
    const auto* node = child(parent, name);
    return node ? innerText(*node).trimmed() : QString();
}

// Accepts whole numbers that fit 64 bits: " 42 " gives 42, while "42.0", an overflowing number and
// a missing child give 0. A caller cannot tell these from a real 0.
std::int64_t QjXml::intOf(const QjXmlNode& parent, const QString& name) {
    const auto* node = child(parent, name);
    if (!node) return 0;
    const QString text = innerText(*node).trimmed();
    bool ok = false;
    const auto value = text.toLongLong(&ok);
    return ok ? value : 0;
}

// A missing child and a blank one both give nothing, and neither reaches the date parser.
std::optional<DateTime> QjXml::dateOf(const QjXmlNode& parent, const QString& name) {
    const auto* node = child(parent, name);
    if (!node) return std::nullopt;
    const QString text = innerText(*node).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return DateTime::tryParse(text);
}

Decimal QjXml::decimalOf(const QjXmlNode& parent, const QString& name) {
    const auto* node = child(parent, name);
    if (!node) return Decimal();
    const QString text = innerText(*node);
    // The view points into the local text, which must therefore stay alive until the parsing is
    // done.
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty()) return Decimal();
    // Amounts are short ASCII: read them from a stack copy.
    char ascii[64];
    if (trimmed.size() <= qsizetype(sizeof ascii)) {
        qsizetype i = 0;
        for (; i < trimmed.size() && trimmed[i].unicode() < 0x80; ++i) ascii[i] = char(trimmed[i].unicode());
        // Stopping early means a non-ASCII character was met. Such text, like any longer than 64
        // characters, goes to the string parse below; on either path text that does not parse
        // gives a default Decimal.
        if (i == trimmed.size()) {
            return Decimal::tryParse(std::string_view(ascii, std::size_t(i))).value_or(Decimal());
        }
    }
    return Decimal::tryParse(trimmed.toString()).value_or(Decimal());
}

}  // namespace vyk
