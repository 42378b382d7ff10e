/*
 * Converts receipt templates between XML text and TemplateBill values, and supplies the built-in
 * default lines and template assets. On reading, the XML first becomes a shallow Node tree, from
 * which the bill's settings and the lines of each section are picked by element name, with
 * fallbacks for missing values; structural errors throw TemplateFormatError. Writing goes the
 * other way through XmlLines, with the same section table fixing the element names and their
 * order. The editing methods return changed copies and leave the bill they are called on
 * untouched. Loading a default template parses a bundled asset and then fills in the standard
 * lines it lacks.
 */
#include "core/template_bill.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace vyk {
namespace {

struct SectionName {
    TemplateSection section;
    const char* element;
};
// Both parse and toXml walk this table, so a section absent from it is neither read nor written.
// Its order is the order of the section elements in the output.
constexpr SectionName kSectionNames[] = {
    {TemplateSection::welcome, "Welcome"},
    {TemplateSection::barcode, "Barcode"},
    {TemplateSection::locationInfo, "LocationInfo"},
    {TemplateSection::header, "Header"},
    {TemplateSection::detail, "Detail"},
    {TemplateSection::summary, "Summary"},
    {TemplateSection::note, "Note"},
    {TemplateSection::footer, "Footer"},
};

/// An element of the parsed document: its name, the text of all its
/// descendants and its child elements. Only the levels a template uses are kept
/// as nodes (root, section, line, value); deeper elements add their text only,
/// so hostile nesting cannot build a deep tree.
struct Node {
    QString name;
    // Text is added to every open ancestor as well, so a section node also holds the text and
    // white space of all its lines; only the value nodes are read for text.
    QString text;
    QList<Node> children;

    // Returns the first match, so later siblings of the same name are ignored. The pointer is
    // valid only while the children list is unchanged.
    const Node* firstChild(QLatin1String childName) const {
        for (const Node& child : children)
            if (child.name == childName) return &child;
        return nullptr;
    }
};
// Counted from 1: TemplateBill is 1, a section 2, a TemplateLine 3, and a value such as FontSize
// 4. Text at level 5 ends up in its level 4 value.
constexpr int kKeptLevels = 4;

// Never returns, so callers can use it as a final statement in a check without a return after it.
[[noreturn]] void malformed(const QString& why) {
    throw TemplateFormatError(("Malformed TemplateBill XML: " + why).toStdString());
}

Node readDocument(const QString& xml) {
    // The limit counts UTF-8 bytes, not QString units, so accented letters weigh two or three
    // each. It is checked before any parsing starts.
    if (xml.toUtf8().size() > TemplateBill::kMaxXmlBytes) malformed(QStringLiteral("text larger than 1 MiB"));
    QXmlStreamReader reader(xml);
    Node root;
    // Pointers into children lists stay usable because a list grows only while its parent is last
    // here; by then the earlier siblings, which the append may move, have been removed.
    QList<Node*> open;  // kept nodes on the path to the current element
    int depth = 0;
    bool seenRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
                // Entity declarations could make a small text expand enormously.
                malformed(QStringLiteral("document type declarations are not accepted"));
            case QXmlStreamReader::StartElement:
                ++depth;
                if (depth == 1) {
                    seenRoot = true;
                    root.name = reader.name().toString();
                    open.append(&root);
                } else if (depth <= kKeptLevels) {
                    Node* parent = open.back();
                    parent->children.append(Node{reader.name().toString(), {}, {}});
                    open.append(&parent->children.back());
                }
                break;
            case QXmlStreamReader::EndElement:
                // The depth still includes the closing element here, which mirrors the push on
                // start. Decrementing first would also pop a kept node when a level 5 element
                // closes.
                if (depth <= kKeptLevels) open.removeLast();
                --depth;
                break;
            case QXmlStreamReader::Characters:
                // At deeper levels the list still ends with the level 4 node, which is how
                // "<Text>a<b>c</b></Text>" yields "ac".
                for (Node* node : open) node->text += reader.text();
                break;
            default:
                break;
        }
    }
    // A parse error also ends the loop, so a broken or truncated document leaves a partial tree
    // that must be rejected here.
    if (reader.hasError()) malformed(reader.errorString());
    if (!seenRoot) malformed(QStringLiteral("no root element"));
    return root;
}

// The fallback applies only when the element is missing. One that is present but empty gives an
// empty string.
QString childText(const Node& node, QLatin1String name, const QString& fallback = {}) {
    const Node* child = node.firstChild(name);
    return child ? child->text : fallback;
}

// Ignores case and surrounding space, so " True " counts as true; a missing element, "1" or "yes"
// is false.
bool childFlag(const Node& node, QLatin1String name) {
    return childText(node, name).trimmed().toLower() == QLatin1String("true");
}

// Falls back to 10 for a missing or unreadable size. The number is parsed in the C locale, so
// "12.5" gives 12.5 while "12,5" gives 10.
double fontSizeOf(const Node& node) {
    bool ok = false;
    const double size = childText(node, QLatin1String("FontSize")).trimmed().toDouble(&ok);
    // NaN, infinities and sizes of zero or less cannot be drawn.
    if (!ok || !std::isfinite(size) || size <= 0) return 10;
    return size;
}

// Expects a TemplateLine node. Strings are kept exactly as read, spaces included, and later
// lookups compare names exactly.
TemplateLine lineFrom(const Node& node) {
    TemplateLine line;
    line.name = childText(node, QLatin1String("Name"));
    line.text = childText(node, QLatin1String("Text"));
    line.field = childText(node, QLatin1String("Field"));
    line.horizontalAlignment = childText(node, QLatin1String("HorizontalAlignment"), QStringLiteral("Left"));
    line.visible = childFlag(node, QLatin1String("Visible"));
    line.bold = childFlag(node, QLatin1String("Bold"));
    line.italic = childFlag(node, QLatin1String("Italic"));
    line.underline = childFlag(node, QLatin1String("Underline"));
    line.fontSize = fontSizeOf(node);
    return line;
}

// ---- writing ----

bool isXmlChar(char32_t c) {
    if (c == 0x9 || c == 0xA || c == 0xD) return true;
    if (c < 0x20) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF;
}

/// Drops characters XML cannot hold (control characters other than white
/// space, unpaired surrogates), which would make the text unreadable.
QString xmlCharsOnly(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            out += c;
            // The increment consumes the low half together with the high one; otherwise the next
            // round would see it as unpaired and drop it.
            out += value.at(++i);
            continue;
        }
        if (isXmlChar(c.unicode())) out += c;
    }
    return out;
}

// Looks at each source character once, so the ampersand of an inserted entity is not escaped
// again: "a<b&c" becomes "a&lt;b&amp;c". Quotes stay as they are, which is enough because values
// are written as element content and not in attributes.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// Builds the document line by line, indenting two spaces per level. Callers must pair open and
// close themselves, as nothing here tracks nesting.
class XmlLines {
public:
    void value(int level, QLatin1String name, const QString& raw) {
        const QString clean = xmlCharsOnly(raw);
        const QString indent(level * 2, QLatin1Char(' '));
        if (clean.isEmpty()) {
            add(indent + QLatin1Char('<') + name + QLatin1String(" />"));
            return;
        }
        // Runs of white space, line breaks included, shrink to one space and the ends are trimmed,
        // so "A\n  B" is written as "A B". A value of spaces alone passes the empty test above and
        // becomes a start and end tag with nothing between.
        add(indent + QLatin1Char('<') + name + QLatin1Char('>') + escaped(clean.simplified()) + QLatin1String("</") +
            name + QLatin1Char('>'));
    }
    void open(int level, QLatin1String name) { add(QString(level * 2, QLatin1Char(' ')) + '<' + name + '>'); }
    void close(int level, QLatin1String name) { add(QString(level * 2, QLatin1Char(' ')) + "</" + name + '>'); }
    void empty(int level, QLatin1String name) { add(QString(level * 2, QLatin1Char(' ')) + '<' + name + " />"); }
    void add(const QString& line) {
        // The break goes before each line but the first, so the text has no trailing newline.
        if (!_text.isEmpty()) _text += QLatin1Char('\n');
        _text += line;
    }
    QString text() const { return _text; }

private:
    QString _text;
};

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Whole sizes are written without a decimal part, so 14.0 gives "14", and 12.5 gives "12.5". A
// size that is not finite becomes 10, the same value the reader falls back to.
QString fontSizeText(double size) {
    if (!std::isfinite(size)) return QStringLiteral("10");
    // The bound keeps the cast within the range of qint64, where converting a larger double would
    // be undefined.
    if (std::trunc(size) == size && std::fabs(size) < 1e15) return QString::number(static_cast<qint64>(size));
    return QString::number(size, 'g', QLocale::FloatingPointShortest);
}

// Sets only the members given; the others, visibility and text among them, keep the initial values
// of TemplateLine.
TemplateLine defaultLine(const char* name, const char* field, const char* alignment, bool bold, double size) {
    TemplateLine line;
    line.name = QString::fromLatin1(name);
    line.field = QString::fromLatin1(field);
    line.horizontalAlignment = QString::fromLatin1(alignment);
    line.bold = bold;
    line.fontSize = size;
    return line;
}

}  // namespace

// These keys also name the asset folders, so changing one breaks the lookup of default templates.
// The return after the switch covers a value outside the enumerators.
QString templateTypeKey(TemplateType type) {
    switch (type) {
        case TemplateType::invoice:
            return QStringLiteral("Invoice");
        case TemplateType::order:
            return QStringLiteral("Order");
        case TemplateType::temporary:
            return QStringLiteral("Temporary");
    }
    return QStringLiteral("Invoice");
}

// Inverse of templateTypeKey. The match is exact, so "invoice" in lower case gives nullopt.
std::optional<TemplateType> templateTypeByKey(QStringView key) {
    for (TemplateType type : {TemplateType::invoice, TemplateType::order, TemplateType::temporary})
        if (key == templateTypeKey(type)) return type;
    return std::nullopt;
}

QString templateSectionElement(TemplateSection section) {
    for (const SectionName& entry : kSectionNames)
        if (entry.section == section) return QString::fromLatin1(entry.element);
    return {};
}

// Mixes the same nine members that lineFrom fills. Lines that compare equal must hash equal, so a
// change to the equality of TemplateLine has to be matched here.
std::size_t qHash(const TemplateLine& line, std::size_t seed) noexcept {
    return qHashMulti(seed, line.name, line.text, line.field, line.visible, line.bold, line.italic, line.underline,
                      line.horizontalAlignment, line.fontSize);
}

QString TemplateLine::debugText() const {
    // The call with several arguments substitutes them in one pass, so a "%1" inside the receipt
    // text is printed and not replaced.
    return QStringLiteral("TemplateLine(%1, visible: %2, text: %3)").arg(name, boolText(visible), text);
}

TemplateBill TemplateBill::parse(const QString& xml) {
    // An XML declaration must be the very first thing in the document, so white space before it
    // would otherwise be a parse error.
    const Node root = readDocument(xml.trimmed());
    if (root.name != QLatin1String("TemplateBill"))
        throw TemplateFormatError(("Not a TemplateBill: <" + root.name + ">").toStdString());

    TemplateBill bill;
    // The optional stays unset when the element is missing, which keeps that case apart from an
    // empty name; NumberFormat below works the same way.
    if (const Node* name = root.firstChild(QLatin1String("TemplateName"))) bill.templateName = name->text;
    bill.paperSize = childText(root, QLatin1String("PaperSize"), QStringLiteral("K80"));
    const QString font = childText(root, QLatin1String("FontFamily"));
    // Here an empty element also gets the default, unlike PaperSize, where only a missing one
    // does.
    bill.fontFamily = font.isEmpty() ? QStringLiteral("Segoe UI") : font;
    if (const Node* format = root.firstChild(QLatin1String("NumberFormat"))) bill.numberFormat = format->text;
    bool ok = false;
    const int numberLine = childText(root, QLatin1String("NumberLine")).trimmed().toInt(&ok, 10);
    // Missing, fractional or out-of-range text gives 1: "3" is read as 3, "2.5" as 1. Zero and
    // negative numbers are accepted as they stand.
    bill.numberLine = ok ? numberLine : 1;

    for (const SectionName& entry : kSectionNames) {
        // Indexing creates the entry, so each section in the table has a list after parsing, empty
        // if the XML lacks it.
        QList<TemplateLine>& lines = bill.sections[entry.section];
        if (const Node* section = root.firstChild(QLatin1String(entry.element))) {
            for (const Node& child : section->children)
                if (child.name == QLatin1String("TemplateLine")) lines.append(lineFrom(child));
        }
    }
    return bill;
}

// Built once on the first call and shared afterwards. The order within a section matters, since
// normalized arranges lines by it, and names are unique across all sections because lines are
// looked up by name alone.
const QList<std::pair<TemplateSection, TemplateLine>>& TemplateBill::defaultLines() {
    using S = TemplateSection;
    static const QList<std::pair<TemplateSection, TemplateLine>> lines{
        {S::welcome, defaultLine("Welcome", "", "Center", true, 14)},
        {S::barcode, defaultLine("Barcode", "", "Center", true, 13)},
        {S::locationInfo, defaultLine("Logo", "", "Center", true, 13)},
        {S::locationInfo, defaultLine("LocationName", "", "Left", true, 14)},
        {S::locationInfo, defaultLine("LocationAddress", "LocationAddressValue", "Left", false, 10)},
        {S::locationInfo, defaultLine("LocationPhone", "LocationPhoneValue", "Left", false, 10)},
        {S::locationInfo, defaultLine("LocationHotline", "LocationHotlineValue", "Left", false, 10)},
        {S::header, defaultLine("Title", "", "Center", true, 14)},
        {S::header, defaultLine("CustomerCode", "CustomerCodeValue", "Left", false, 10)},
        {S::header, defaultLine("CustomerName", "CustomerNameValue", "Left", false, 10)},
        {S::header, defaultLine("CustomerCategory", "CustomerCategoryValue", "Left", false, 10)},
        {S::header, defaultLine("CustomerAddress", "CustomerAddressValue", "Left", false, 10)},
        {S::header, defaultLine("CustomerPhone", "CustomerPhoneValue", "Left", false, 10)},
        {S::header, defaultLine("InvoiceDate", "InvoiceDateValue", "Left", false, 10)},
        {S::header, defaultLine("InvoiceUser", "InvoiceUserValue", "Left", false, 10)},
        {S::header, defaultLine("InvoiceCode", "InvoiceCodeValue", "Left", false, 10)},
        {S::header, defaultLine("TableName", "TableNameValue", "Left", false, 10)},
        {S::header, defaultLine("CheckInDate", "CheckInDateValue", "Left", false, 10)},
        {S::detail, defaultLine("ProductName", "", "Left", true, 10)},
        {S::detail, defaultLine("Quantity", "", "Right", true, 10)},
        {S::detail, defaultLine("Price", "", "Right", true, 10)},
        {S::detail, defaultLine("ReductionDisplay", "", "Right", true, 10)},
        {S::detail, defaultLine("DetailAmount", "", "Right", true, 10)},
        {S::summary, defaultLine("TotalQuantity", "TotalQuantityValue", "Right", false, 10)},
        {S::summary, defaultLine("ProductAmount", "ProductAmountValue", "Right", false, 10)},
        {S::summary, defaultLine("ReductionAmount", "ReductionAmountValue", "Right", false, 10)},
        {S::summary, defaultLine("InvoiceReduction", "InvoiceReductionValue", "Right", false, 10)},
        {S::summary, defaultLine("SurchargeAmount", "SurchargeAmountValue", "Right", false, 10)},
        {S::summary, defaultLine("TaxAmount", "TaxAmountValue", "Right", false, 10)},
        {S::summary, defaultLine("Amount", "AmountValue", "Right", true, 12)},
        {S::summary, defaultLine("ConvertedAmount", "ConvertAmountValue", "Right", false, 12)},
        {S::summary, defaultLine("PayAmount", "PayAmountValue", "Right", false, 12)},
        {S::summary, defaultLine("ChangeAmount", "ChangeAmountValue", "Right", false, 12)},
        {S::note, defaultLine("Note", "NoteValue", "Left", false, 10)},
        {S::footer, defaultLine("Footer", "", "Center", true, 14)},
    };
    return lines;
}

// Makes sure each default line exists so that it can be found by name. A summary holding
// PayAmount, Amount and Tip comes back with the ten default lines in default order, eight of them
// hidden, and Tip at the end. A second call then finds all names and changes nothing.
TemplateBill TemplateBill::normalized() const {
    QSet<QString> names;
    for (const auto& [section, lines] : sections)
        for (const TemplateLine& line : lines) names.insert(line.name);
    bool complete = true;
    for (const auto& [section, line] : defaultLines()) complete = complete && names.contains(line.name);
    // Names are checked without regard to section, so a template that has them all keeps its own
    // order and placement.
    if (complete) return *this;

    TemplateBill copy = *this;
    // The lists are rebuilt from empty, so a section left out of kTemplateSections would lose its
    // lines.
    copy.sections.clear();
    for (TemplateSection section : kTemplateSections) {
        // The loop variable hides the method of the same name, hence the explicit this. The lines
        // come from the original bill, as the copy has just been emptied.
        const QList<TemplateLine> own = this->section(section);
        QList<TemplateLine>& built = copy.sections[section];
        QSet<QString> defaultNames;
        for (const auto& [defaultSection, defaultLine] : defaultLines()) {
            if (defaultSection != section) continue;
            defaultNames.insert(defaultLine.name);
            // A named copy: lambdas cannot capture structured bindings before clang 16.
            const QString& defaultName = defaultLine.name;
            const auto found = std::find_if(own.cbegin(), own.cend(),
                                            [&](const TemplateLine& line) { return line.name == defaultName; });
            if (found != own.cend()) {
                // Takes the first line of that name with all its settings; further ones in this
                // section are dropped, because the last loop skips default names.
                built.append(*found);
            } else {
                TemplateLine hidden = defaultLine;
                // A line the template never had is added hidden, so completing the template does
                // not make it show.
                hidden.visible = false;
                built.append(hidden);
            }
        }
        // Lines with names unknown to this section's defaults are kept after them, in their
        // original order.
        for (const TemplateLine& line : own)
            if (!defaultNames.contains(line.name)) built.append(line);
    }
    return copy;
}

// The output can be read back by parse, with white space in values simplified and characters that
// XML cannot hold removed.
QString TemplateBill::toXml() const {
    XmlLines out;
    // The declaration promises UTF-8, so the returned string has to be encoded that way when it is
    // stored as bytes.
    out.add(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    out.open(0, QLatin1String("TemplateBill"));
    // An unset name is left out entirely, while an empty one is written as an empty element, so
    // parse can restore the difference.
    if (templateName) out.value(1, QLatin1String("TemplateName"), *templateName);
    out.value(1, QLatin1String("PaperSize"), paperSize);
    out.value(1, QLatin1String("FontFamily"), fontFamily);
    if (numberFormat) out.value(1, QLatin1String("NumberFormat"), *numberFormat);
    out.value(1, QLatin1String("NumberLine"), QString::number(numberLine));
    for (const SectionName& entry : kSectionNames) {
        const QLatin1String element(entry.element);
        const QList<TemplateLine> lines = section(entry.section);
        if (lines.isEmpty()) {
            out.empty(1, element);
            continue;
        }
        out.open(1, element);
        for (const TemplateLine& line : lines) {
            out.open(2, QLatin1String("TemplateLine"));
            out.value(3, QLatin1String("Visible"), boolText(line.visible));
            out.value(3, QLatin1String("Name"), line.name);
            out.value(3, QLatin1String("Text"), line.text);
            out.value(3, QLatin1String("Field"), line.field);
            out.value(3, QLatin1String("HorizontalAlignment"), line.horizontalAlignment);
            out.value(3, QLatin1String("Bold"), boolText(line.bold));
            out.value(3, QLatin1String("Italic"), boolText(line.italic));
            out.value(3, QLatin1String("Underline"), boolText(line.underline));
            out.value(3, QLatin1String("FontSize"), fontSizeText(line.fontSize));
            out.close(2, QLatin1String("TemplateLine"));
        }
        out.close(1, element);
    }
    out.close(0, QLatin1String("TemplateBill"));
    return out.text();
}

// A section without an entry gives an empty list, so callers need not check for it; find is used
// because indexing would insert into a const map.
QList<TemplateLine> TemplateBill::section(TemplateSection which) const {
    const auto it = sections.find(which);
    return it == sections.end() ? QList<TemplateLine>() : it->second;
}

// Joins the sections in the iteration order of the map.
QList<TemplateLine> TemplateBill::lines() const {
    QList<TemplateLine> all;
    for (const auto& [section, lines] : sections) all += lines;
    return all;
}

// Returns a copy of the first match, so changing it does not affect the bill; withLine puts an
// edited copy back.
std::optional<TemplateLine> TemplateBill::line(QStringView name) const {
    for (const auto& [section, lines] : sections)
        for (const TemplateLine& line : lines)
            if (line.name == name) return line;
    return std::nullopt;
}

// A line that does not exist counts as hidden.
bool TemplateBill::isVisible(QStringView name) const {
    const std::optional<TemplateLine> found = line(name);
    return found && found->visible;
}

// Replaces each line with that name, in whichever section it stands. If there is none, the result
// is an unchanged copy: nothing is added.
TemplateBill TemplateBill::withLine(const TemplateLine& replacement) const {
    return mapLines([&](const TemplateLine& line) { return line.name == replacement.name ? replacement : line; });
}

// Calls f once for each line and stores the result in the same place, so lines can change, even in
// name, but not move, vanish or multiply.
TemplateBill TemplateBill::mapLines(const std::function<TemplateLine(const TemplateLine&)>& f) const {
    TemplateBill copy = *this;
    for (TemplateSection section : kTemplateSections) {
        QList<TemplateLine>& lines = copy.sections[section];
        for (TemplateLine& line : lines) line = f(line);
    }
    return copy;
}

// Only the exact codes "en" and "fr" are matched; others, "en-US" included, get the Vietnamese
// file. Invoice with "K80" and "en" gives "assets/receipt_templates/Invoice/K80.en-us.xml".
QString defaultTemplateAsset(TemplateType type, const QString& paper, const QString& languageCode) {
    QString language = QStringLiteral("vi-vn");
    if (languageCode == QLatin1String("en"))
        language = QStringLiteral("en-us");
    else if (languageCode == QLatin1String("fr"))
        language = QStringLiteral("fr-fr");
    return QStringLiteral("assets/receipt_templates/%1/%2.%3.xml").arg(templateTypeKey(type), paper, language);
}

// Reads the asset from the Qt resources compiled into the program. A combination of type, paper
// and language without a file throws the same exception type as malformed XML, so callers handle
// both in one place.
TemplateBill loadDefaultTemplate(TemplateType type, const QString& paper, const QString& languageCode) {
    const QString asset = defaultTemplateAsset(type, paper, languageCode);
    QFile file(QStringLiteral(":/") + asset);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateFormatError(("Malformed TemplateBill XML: missing asset " + asset).toStdString());
    return TemplateBill::parse(QString::fromUtf8(file.readAll())).normalized();
}

}  // namespace vyk
