#include "data/remote/legacy/qj_xml.h"

#include <unordered_map>

#include <QXmlStreamReader>

namespace vyk {

// ---------------------------------------------------------------- the map

QjXmlMap::QjXmlMap() = default;
QjXmlMap::QjXmlMap(const QjXmlMap& other) = default;
QjXmlMap::QjXmlMap(QjXmlMap&& other) noexcept = default;
QjXmlMap& QjXmlMap::operator=(const QjXmlMap& other) = default;
QjXmlMap& QjXmlMap::operator=(QjXmlMap&& other) noexcept = default;
QjXmlMap::~QjXmlMap() = default;

QjXmlMap& QjXmlMap::add(const QString& name, const QString& text) {
    _entries.push_back({name, text});
    return *this;
}

QjXmlMap& QjXmlMap::add(const QString& name, const char* text) {
    return add(name, QString::fromUtf8(text));
}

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

void appendTwoDigits(QString& out, int value) {
    out += QChar(u'0' + value / 10 % 10);
    out += QChar(u'0' + value % 10);
}

// Appends `text` with white space folded as QString::simplified() folds it
// and the characters XML reserves escaped, in one pass.
void appendFoldedEscaped(QString& out, QStringView text) {
    bool pendingSpace = false;
    bool started = false;
    int closingBrackets = 0;  // "]" written just before, for "]]>"
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (ch.isSpace()) {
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
                out += closingBrackets >= 2 ? QStringView(u"&gt;") : QStringView(u">");
                break;
            case 0:
                // No form of NUL is well-formed XML; a server would refuse the
                // whole document, so the character is left out.
                break;
            default:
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

bool hasChildren(const QjXmlMap& map) {
    for (const auto& entry : map.entries()) {
        if (writesSomething(entry.value)) return true;
    }
    return false;
}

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

    void startLine(int depth) {
        if (!_out.isEmpty()) _out += u'\n';
        _out.append(QString(depth * 2, u' '));
    }

    QString& _out;
};

}  // namespace

QString QjXml::serialize(const QString& rootName, const QjXmlMap& fields) {
    QString out;
    out.reserve(1024);
    XmlWriter(out).element(rootName, fields, 0);
    return out;
}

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
    if (f.year < 0) out += u'-';
    const int year = f.year < 0 ? -f.year : f.year;
    if (year < 1000)
        out += QString::number(year).rightJustified(4, u'0');
    else
        out += QString::number(year);
    out += u'-';
    appendTwoDigits(out, f.month);
    out += u'-';
    appendTwoDigits(out, f.day);
    out += u'T';
    appendTwoDigits(out, f.hour);
    out += u':';
    appendTwoDigits(out, f.minute);
    out += u':';
    appendTwoDigits(out, f.second);
    return out;
}

// ---------------------------------------------------------------- the tree

namespace {

char16_t foldCase(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toLower(c);
}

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

struct FoldedHash {
    std::size_t operator()(QStringView text) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (const QChar ch : text) h = (h ^ foldCase(ch.unicode())) * 1099511628211ull;
        return h;
    }
};

// The table may pass either side first, so both are folded.
struct FoldedEqual {
    bool operator()(QStringView a, QStringView b) const noexcept {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (foldCase(a[i].unicode()) != foldCase(b[i].unicode())) return false;
        }
        return true;
    }
};

// Below this many children a scan is cheaper than building an index.
constexpr std::size_t kIndexThreshold = 8;

}  // namespace

struct QjXmlNode::Index {
    std::unordered_map<QStringView, const QjXmlNode*, FoldedHash, FoldedEqual> byKey;
};

QjXmlNode::QjXmlNode(Kind kind, QString name) : _kind(kind), _name(std::move(name)) {
    if (_kind == Kind::element) _key = foldedKey(_name);
}

QjXmlNode::QjXmlNode(QString name, QString key) : _kind(Kind::element), _name(std::move(name)), _key(std::move(key)) {}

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

const QjXmlNode* QjXmlNode::childNamed(QStringView name) const {
    if (_children.size() < kIndexThreshold) {
        for (const auto& node : _children) {
            if (node.isElement() && sameKey(node._key, name)) return &node;
        }
        return nullptr;
    }
    if (!_index) {
        auto index = std::make_unique<Index>();
        index->byKey.reserve(_children.size());
        for (const auto& node : _children) {
            if (node.isElement()) index->byKey.emplace(QStringView(node._key), &node);  // first one wins
        }
        _index = std::move(index);
    }
    const auto found = _index->byKey.find(name);
    return found == _index->byKey.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------- reading

class QjXmlBuilder {
    /// Element names seen so far with their keys: a reply repeats a few dozen
    /// names many thousand times, and the copies share one buffer.
    struct Names {
        std::vector<std::pair<QString, QString>> known;

        const std::pair<QString, QString>& intern(QStringView name) {
            for (const auto& entry : known) {
                if (entry.first == name) return entry;
            }
            if (known.size() >= 128) {
                scratch = {name.toString(), foldedKey(name)};
                return scratch;
            }
            known.emplace_back(name.toString(), foldedKey(name));
            return known.back();
        }
        std::pair<QString, QString> scratch;
    };

public:
    static QjXmlNode build(QXmlStreamReader& reader, const QjXmlLimits& limits) {
        reader.setNamespaceProcessing(false);
        QjXmlNode document(QjXmlNode::Kind::document, QString());
        std::vector<QjXmlNode*> open{&document};
        Names names;
        names.known.reserve(128);
        qsizetype nodes = 0;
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
                    if (static_cast<int>(open.size()) > limits.maxDepth) fail("XML nested too deep");
                    count();
                    auto& children = open.back()->_children;
                    const auto& [name, key] = names.intern(reader.qualifiedName());
                    children.push_back(QjXmlNode(name, key));
                    open.push_back(&children.back());
                    break;
                }
                case QXmlStreamReader::EndElement:
                    open.pop_back();
                    break;
                case QXmlStreamReader::Characters:
                    if (open.size() > 1) {
                        count();
                        open.back()->_children.emplace_back(QjXmlNode::Kind::text, reader.text().toString());
                    }
                    break;
                default:
                    break;  // declarations, comments, processing instructions
            }
        }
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

std::optional<QString> QjXml::text(const QjXmlNode& parent, const QString& name) {
    const auto* node = child(parent, name);
    if (!node) return std::nullopt;
    return innerText(*node);
}

QString QjXml::idOf(const QjXmlNode& parent, const QString& name) {
    const auto* node = child(parent, name);
    return node ? innerText(*node).trimmed() : QString();
}

std::int64_t QjXml::intOf(const QjXmlNode& parent, const QString& name) {
    const auto* node = child(parent, name);
    if (!node) return 0;
    const QString text = innerText(*node).trimmed();
    bool ok = false;
    const auto value = text.toLongLong(&ok);
    return ok ? value : 0;
}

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
    const QString text = innerText(*node).trimmed();
    if (text.isEmpty()) return Decimal();
    return Decimal::tryParse(text).value_or(Decimal());
}

}  // namespace vyk
