/*
 * Checks how receipt templates are read from XML, completed, edited and written back, and that the
 * shipped default templates obey the same rules. Most tests push a small XML text through parse,
 * look at the resulting TemplateBill, and often pass it on through normalized and toXml to compare
 * the output character for character. Reading is lenient about single values but strict about the
 * document as a whole, so odd values are checked as fallbacks and broken documents as
 * TemplateFormatError. The last test needs the template files compiled in as Qt resources.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "core/template_bill.h"

namespace vyk {
namespace {

TemplateBill parse(const QString& xml) {
    return TemplateBill::parse(xml);
}

// Wraps the given elements in one TemplateLine of the Header section, so a case states only what
// it is about. An empty inner text still yields one line, with every value at its default.
QString lineXml(const QString& inner) {
    return QStringLiteral("<TemplateBill><Header><TemplateLine>%1</TemplateLine></Header></TemplateBill>").arg(inner);
}

// Returns the message of a format error, or "parsed" when nothing was thrown, so one string
// comparison covers both outcomes. Only TemplateFormatError is caught; an exception of another
// type escapes and fails the test.
std::string formatErrorOf(const QString& xml) {
    try {
        TemplateBill::parse(xml);
    } catch (const TemplateFormatError& error) {
        return error.what();
    }
    return "parsed";
}

TEST(TemplateBillReading, EmptyRootGivesDefaultsAndNormalisesToTheDefaultLinesSwitchedOff) {
    // The blanks before the root and the line feed after it are part of the check: white space
    // around the document must not count as malformed.
    const TemplateBill bill = parse(QStringLiteral("  <TemplateBill/>\n"));
    EXPECT_FALSE(bill.templateName);
    EXPECT_EQ(bill.paperSize, "K80");
    EXPECT_FALSE(bill.isK58());
    EXPECT_EQ(bill.fontFamily, "Segoe UI");
    // An absent element leaves the optional unset. An element that is present but empty gives a
    // set, empty string instead, as the NumberFormat check further down shows.
    EXPECT_FALSE(bill.numberFormat);
    EXPECT_EQ(bill.numberLine, 1);
    // All eight sections exist even when the XML names none, but they hold no lines until
    // normalized fills them.
    EXPECT_EQ(bill.sections.size(), 8u);
    EXPECT_TRUE(bill.lines().isEmpty());

    const TemplateBill normal = bill.normalized();
    ASSERT_EQ(normal.lines().size(), 35);
    for (const TemplateLine& line : normal.lines()) EXPECT_FALSE(line.visible) << line.name.toStdString();
    // The name and the field of this line differ, so a field cannot be derived from its line's
    // name.
    EXPECT_EQ(normal.line(u"ConvertedAmount")->field, "ConvertAmountValue");
    EXPECT_EQ(normal.section(TemplateSection::locationInfo).size(), 5);
    // Normalising must be idempotent: a second pass may neither add lines again nor reorder them.
    EXPECT_EQ(normal.normalized(), normal) << "a complete template stays as it is";
}

TEST(TemplateBillReading, ValuesFallBackWithoutFailing) {
    struct Case {
        const char* inner;
        std::function<bool(const TemplateLine&)> holds;
    };
    // Each case pairs the inside of a TemplateLine with a condition on the line read from it.
    // Booleans ignore case and surrounding blanks, and words other than true, such as yes or 1,
    // read as false. Names and alignments are kept as written, blanks and unknown words included,
    // while text inside nested tags is joined to the text around it, so Customer and Name become
    // one word.
    const Case cases[] = {
        {"<Visible> TRUE </Visible>", [](auto& l) { return l.visible; }},
        {"<Visible>yes</Visible>", [](auto& l) { return !l.visible; }},
        {"", [](auto& l) { return !l.visible && !l.bold && l.horizontalAlignment == "Left" && l.fontSize == 10; }},
        {"<Bold>true</Bold><Italic>True</Italic><Underline>1</Underline>",
         [](auto& l) { return l.bold && l.italic && !l.underline; }},
        {"<FontSize>abc</FontSize>", [](auto& l) { return l.fontSize == 10; }},
        {"<FontSize> 10.5 </FontSize>", [](auto& l) { return l.fontSize == 10.5; }},
        // Sizes that cannot be drawn read as 10.
        {"<FontSize>nan</FontSize>", [](auto& l) { return l.fontSize == 10; }},
        {"<FontSize>inf</FontSize>", [](auto& l) { return l.fontSize == 10; }},
        {"<FontSize>-3</FontSize>", [](auto& l) { return l.fontSize == 10; }},
        {"<FontSize>0</FontSize>", [](auto& l) { return l.fontSize == 10; }},
        {"<Name> Customer<b>Name</b> </Name><Text>A &amp; B</Text>",
         [](auto& l) { return l.name == " CustomerName " && l.text == "A & B"; }},
        {"<HorizontalAlignment>middle</HorizontalAlignment>",
         [](auto& l) { return l.horizontalAlignment == "middle"; }},
    };
    for (const Case& c : cases) {
        const TemplateBill bill = parse(lineXml(QString::fromUtf8(c.inner)));
        // Must be an ASSERT, since the next line indexes element 0. It ends the whole test on
        // failure, so the cases after it do not run.
        ASSERT_EQ(bill.section(TemplateSection::header).size(), 1) << c.inner;
        EXPECT_TRUE(c.holds(bill.section(TemplateSection::header)[0])) << c.inner;
    }
    // Mixes the header values in one document: an empty FontFamily falls back to the default font,
    // a repeated TemplateName is read once, and the unknown Extra element is skipped without an
    // error.
    const TemplateBill header = parse(
        QStringLiteral("<TemplateBill><NumberLine>2</NumberLine><PaperSize>K58</PaperSize><FontFamily/><NumberFormat/>"
                       "<TemplateName>A</TemplateName><TemplateName>B</TemplateName><Extra/></TemplateBill>"));
    EXPECT_EQ(header.numberLine, 2);
    EXPECT_TRUE(header.isK58());
    EXPECT_EQ(header.fontFamily, "Segoe UI");
    // The optional must be set here; an unset one would not compare equal to an empty QString.
    EXPECT_EQ(header.numberFormat, QString());
    EXPECT_EQ(header.templateName, "A") << "the first element of a name counts";
    EXPECT_EQ(parse(QStringLiteral("<TemplateBill><NumberLine>x</NumberLine></TemplateBill>")).numberLine, 1);
}

TEST(TemplateBillReading, FormatErrors) {
    EXPECT_EQ(formatErrorOf(QStringLiteral("<Bill/>")), "Not a TemplateBill: <Bill>");
    // rfind with position 0 can match only at the very start, so a result of 0 means "starts
    // with". The rest of the message is left open, so its wording may change without breaking the
    // test.
    EXPECT_EQ(formatErrorOf(QStringLiteral("<TemplateBill>")).rfind("Malformed TemplateBill XML: ", 0), 0u);
    EXPECT_EQ(formatErrorOf(QString()).rfind("Malformed TemplateBill XML: ", 0), 0u);
    EXPECT_EQ(formatErrorOf(QStringLiteral("not xml")).rfind("Malformed TemplateBill XML: ", 0), 0u);
    // A document type declaration is refused, entity tricks included.
    const QString laughs = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE TemplateBill [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<TemplateBill><TemplateName>&b;</TemplateName></TemplateBill>");
    // Entity b would expand to four times ten characters, 40 in all, far too little to be refused
    // for its size. It is the declaration itself that is rejected.
    EXPECT_EQ(formatErrorOf(laughs).rfind("Malformed TemplateBill XML: ", 0), 0u);
    // A declaration without any entities is refused too. Only the refusal is checked here, not the
    // message.
    EXPECT_NE(formatErrorOf(QStringLiteral("<!DOCTYPE TemplateBill><TemplateBill/>")), "parsed");
    // Oversized text is refused before it is parsed.
    const QString huge = QStringLiteral("<TemplateBill><TemplateName>") + QString(TemplateBill::kMaxXmlBytes, 'x') +
                         QStringLiteral("</TemplateName></TemplateBill>");
    // The x characters alone fill kMaxXmlBytes, so the surrounding tags push the text over the
    // limit.
    EXPECT_EQ(formatErrorOf(huge).rfind("Malformed TemplateBill XML: ", 0), 0u);
    // Deep nesting inside a value is only text.
    QString deep = QStringLiteral("<TemplateBill><Header><TemplateLine><Text>");
    // Builds 5000 nested elements around a single x. Reading a value must cope with that depth and
    // still collect the innermost text.
    for (int i = 0; i < 5000; ++i) deep += QStringLiteral("<a>");
    deep += QStringLiteral("x");
    for (int i = 0; i < 5000; ++i) deep += QStringLiteral("</a>");
    deep += QStringLiteral("</Text></TemplateLine></Header></TemplateBill>");
    EXPECT_EQ(parse(deep).section(TemplateSection::header)[0].text, "x");
}

TEST(TemplateBillWriting, NormalisedDefaultIsWrittenByteExact) {
    // The expected text is split into a head and a tail around the long middle part. Both spell
    // out indentation, element order and the blank before the slash of an empty element, so a
    // change in the writer's layout shows up here.
    const QString xml = parse(QStringLiteral("<TemplateBill/>")).normalized().toXml();
    const QString head = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<TemplateBill>\n"
        "  <PaperSize>K80</PaperSize>\n"
        "  <FontFamily>Segoe UI</FontFamily>\n"
        "  <NumberLine>1</NumberLine>\n"
        "  <Welcome>\n"
        "    <TemplateLine>\n"
        "      <Visible>false</Visible>\n"
        "      <Name>Welcome</Name>\n"
        "      <Text />\n"
        "      <Field />\n"
        "      <HorizontalAlignment>Center</HorizontalAlignment>\n"
        "      <Bold>true</Bold>\n"
        "      <Italic>false</Italic>\n"
        "      <Underline>false</Underline>\n"
        "      <FontSize>14</FontSize>\n"
        "    </TemplateLine>\n"
        "  </Welcome>\n"
        "  <Barcode>\n");
    const QString tail = QStringLiteral(
        "  <Footer>\n"
        "    <TemplateLine>\n"
        "      <Visible>false</Visible>\n"
        "      <Name>Footer</Name>\n"
        "      <Text />\n"
        "      <Field />\n"
        "      <HorizontalAlignment>Center</HorizontalAlignment>\n"
        "      <Bold>true</Bold>\n"
        "      <Italic>false</Italic>\n"
        "      <Underline>false</Underline>\n"
        "      <FontSize>14</FontSize>\n"
        "    </TemplateLine>\n"
        "  </Footer>\n"
        "</TemplateBill>");
    // On failure only the first or last 600 characters are printed, which keeps the report
    // readable for a document of some 400 lines.
    EXPECT_TRUE(xml.startsWith(head)) << xml.left(600).toStdString();
    EXPECT_TRUE(xml.endsWith(tail)) << xml.right(600).toStdString();
    // The XML declaration and the root start tag give 2 line feeds, the three header values 3, and
    // the start and end tags of eight sections 16. Each of the 35 lines takes 11: its two tags and
    // nine values. That makes 406, and the root end tag adds none.
    EXPECT_EQ(xml.count(u'\n'), 2 + 3 + 8 * 2 + 35 * 11) << "one element per line, no final line feed";
    EXPECT_TRUE(xml.contains(QStringLiteral("      <Field>ConvertAmountValue</Field>\n")));
    // Without normalising, sections stay empty but are still written, in fixed order. TemplateName
    // and NumberFormat are unset and therefore left out, unlike the other header values, which
    // always have a default.
    EXPECT_EQ(
        parse(QStringLiteral("<TemplateBill/>")).toXml(),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TemplateBill>\n  <PaperSize>K80</PaperSize>\n"
                       "  <FontFamily>Segoe UI</FontFamily>\n  <NumberLine>1</NumberLine>\n  <Welcome />\n"
                       "  <Barcode />\n  <LocationInfo />\n  <Header />\n  <Detail />\n  <Summary />\n  <Note />\n"
                       "  <Footer />\n</TemplateBill>"));
}

TEST(TemplateBillWriting, TextsAreCleanedSoTheyReadBack) {
    TemplateBill bill = parse(QStringLiteral("<TemplateBill><TemplateName>T</TemplateName></TemplateBill>"));
    TemplateLine line;
    line.name = QStringLiteral("Custom");
    // Holds everything the writer has to clean: blanks at both ends, a run of CR, LF and tab, and
    // two control characters, which XML 1.0 does not allow even when escaped. The run must shrink
    // to one blank and the control characters must leave no trace.
    line.text = QStringLiteral("  A <b> & \"c\"\r\n\tnext\x01\x1f line  ");
    line.field = QStringLiteral("   ");
    line.fontSize = 10.5;
    bill.sections[TemplateSection::note] = {line};
    const QString xml = bill.toXml();
    // The angle brackets and the ampersand are escaped, while quotes may stay as they are because
    // this is element text, not an attribute.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Text>A &lt;b&gt; &amp; \"c\" next line</Text>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Field></Field>"))) << "white space only: start and end tag";
    EXPECT_TRUE(xml.contains(QStringLiteral("<FontSize>10.5</FontSize>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<TemplateName>T</TemplateName>")));

    // Reading the output again proves that the escaping is undone exactly once and that the
    // cleaned text, not the original, is what survives.
    const TemplateLine back = parse(xml).section(TemplateSection::note).at(0);
    EXPECT_EQ(back.text, "A <b> & \"c\" next line");
    EXPECT_EQ(back.field, "");
    EXPECT_EQ(back.fontSize, 10.5);
}

TEST(TemplateBillWriting, PlainTemplatesRoundTrip) {
    TemplateBill bill = parse(QStringLiteral("<TemplateBill/>")).normalized();
    bill.templateName = QStringLiteral("Mẫu của tôi");
    bill.numberFormat = QStringLiteral("#,##0");
    bill.paperSize = QStringLiteral("K58");
    bill.numberLine = 2;
    // This is a copy, so the edits below do not reach the bill until withLine puts the line back
    // under its name.
    TemplateLine title = *bill.line(u"Title");
    title.text = QStringLiteral("HÓA ĐƠN");
    title.visible = true;
    title.underline = true;
    title.fontSize = 16.25;
    bill = bill.withLine(title);
    EXPECT_TRUE(bill.isVisible(u"Title"));
    // Asking for an unknown line name answers false instead of failing, so callers need not check
    // first that the line exists.
    EXPECT_FALSE(bill.isVisible(u"NoSuchLine"));

    const QString xml = bill.toXml();
    const TemplateBill back = parse(xml);
    // Holds because the texts contain nothing the writer would clean. Templates with stray blanks
    // or control characters come back changed, as the test before this one shows.
    EXPECT_EQ(back, bill);
    EXPECT_EQ(back.toXml(), xml);
    // Equal lines must have equal hashes, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(*back.line(u"Title")), qHash(title));
    EXPECT_NE(qHash(*back.line(u"Title")), qHash(*bill.line(u"Footer")));
}

TEST(TemplateBillNormalising, MovedAndCustomLines) {
    // The Footer section holds three lines in the wrong order: a custom one, the Note line that
    // belongs to another section, and its own default line last.
    const TemplateBill bill = parse(
        QStringLiteral("<TemplateBill><Footer>"
                       "<TemplateLine><Visible>true</Visible><Name>Custom</Name><Text>Wifi: guest</Text></TemplateLine>"
                       "<TemplateLine><Visible>true</Visible><Name>Note</Name></TemplateLine>"
                       "<TemplateLine><Visible>true</Visible><Name>Footer</Name><Text>Bye</Text></TemplateLine>"
                       "</Footer></TemplateBill>"));
    const TemplateBill normal = bill.normalized();
    const QList<TemplateLine> footer = normal.section(TemplateSection::footer);
    // One default line plus the two foreign ones. The foreign lines keep their order from the
    // document, Custom before Note, so the result is Footer, Custom, Note.
    ASSERT_EQ(footer.size(), 3);
    EXPECT_EQ(footer[0].name, "Footer") << "default lines first";
    EXPECT_EQ(footer[0].text, "Bye");
    EXPECT_EQ(footer[1].name, "Custom");
    EXPECT_EQ(footer[2].name, "Note") << "a moved default line stays where it was put";
    const QList<TemplateLine> note = normal.section(TemplateSection::note);
    // The name Note now occurs twice in the template, once in each section. Code that looks for a
    // line by name alone has to reckon with that.
    ASSERT_EQ(note.size(), 1);
    EXPECT_FALSE(note[0].visible) << "and reappears switched off in its own section";

    // mapLines hands each line to the function by value and builds a new template from the
    // returned lines. The loop below confirms that lines of every section were passed through it.
    const TemplateBill renamed = normal.mapLines([](TemplateLine line) {
        line.bold = true;
        return line;
    });
    for (const TemplateLine& line : renamed.lines()) EXPECT_TRUE(line.bold);
}

TEST(TemplateAssets, NamesAndAllEighteenAssets) {
    EXPECT_EQ(defaultTemplateAsset(TemplateType::order, QStringLiteral("K58"), QStringLiteral("fr")),
              "assets/receipt_templates/Order/K58.fr-fr.xml");
    // There is no German template, so the language falls back to Vietnamese. The French case above
    // shows that a supported language keeps its own file.
    EXPECT_EQ(defaultTemplateAsset(TemplateType::invoice, QStringLiteral("K80"), QStringLiteral("de")),
              "assets/receipt_templates/Invoice/K80.vi-vn.xml");
    EXPECT_EQ(defaultTemplateAsset(TemplateType::temporary, QStringLiteral("K80"), QStringLiteral("en")),
              "assets/receipt_templates/Temporary/K80.en-us.xml");

    // Three bill types, two paper widths and three languages make the 18 combinations counted at
    // the end.
    int count = 0;
    for (TemplateType type : {TemplateType::invoice, TemplateType::order, TemplateType::temporary}) {
        for (const char* paper : {"K58", "K80"}) {
            for (const char* language : {"vi", "en", "fr"}) {
                const QString asset =
                    defaultTemplateAsset(type, QString::fromLatin1(paper), QString::fromLatin1(language));
                // Adds the asset path to every failure inside this loop, as the checks themselves
                // do not say which template they ran on.
                SCOPED_TRACE(asset.toStdString());
                QFile file(QStringLiteral(":/") + asset);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(file.readAll());
                const TemplateBill bill =
                    loadDefaultTemplate(type, QString::fromLatin1(paper), QString::fromLatin1(language));
                EXPECT_EQ(bill.paperSize, QString::fromLatin1(paper));
                // Compares with the raw file, so an asset edited by hand must keep the writer's
                // exact layout, including the missing final line feed.
                EXPECT_EQ(bill.toXml(), text) << "complete and written as our writer writes";
                EXPECT_EQ(bill.lines().size(), 35);
                const QString title = bill.line(u"Title")->text;
                EXPECT_FALSE(title.isEmpty());
                // Takes any character beyond ASCII as the mark of a Vietnamese title. English and
                // French titles must therefore be plain ASCII; an accented French title would fail
                // here.
                const bool vietnamese =
                    std::any_of(title.cbegin(), title.cend(), [](QChar c) { return c.unicode() > 0x7f; });
                EXPECT_EQ(vietnamese, QLatin1String(language) == QLatin1String("vi")) << title.toStdString();
                EXPECT_TRUE(bill.isVisible(u"Amount"));
                EXPECT_EQ(bill.isVisible(u"PayAmount"), type == TemplateType::invoice);
                // Narrow K58 paper uses two number lines, K80 one.
                EXPECT_EQ(bill.numberLine, bill.isK58() ? 2 : 1);
                ++count;
            }
        }
    }
    EXPECT_EQ(count, 18);
    // Counts the files really shipped. The loop above finds a missing file, while this finds a
    // surplus one that no combination would load.
    QDirIterator shipped(QStringLiteral(":/assets/receipt_templates"), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (shipped.hasNext()) {
        shipped.next();
        ++files;
    }
    EXPECT_EQ(files, 18);
}

}  // namespace
}  // namespace vyk
