/*
 * Pins down the XML writer and reader together with the compact date stamps. The writing tests
 * build a QjXmlMap, serialize it and compare the exact text, indentation included, because the
 * output format is part of what is checked. The reading tests parse literal XML and query the tree
 * through the text, id, int, decimal and date readers. The two sides differ on purpose: the writer
 * folds white space, while the reader keeps it. The last tests cover refused input and the limits
 * on size, depth and node count.
 */
#include "data/remote/legacy/qj_xml.h"

#include <gtest/gtest.h>

#include <QFile>

#include "data/remote/legacy/legacy_date_stamps.h"

using vyk::DateTime;
using vyk::Decimal;
using vyk::QjXml;
using vyk::QjXmlMap;
using vyk::QjXmlNode;
using vyk::QjXmlPairs;
using vyk::QjXmlParseError;

namespace {

// A missing file records a failure but does not stop the test. The empty text returned then makes
// the caller's comparison fail too, next to the message that names the file.
QString goldenText(const char* name) {
    QFile file(QStringLiteral(VYK_TESTS_DIR "/remote/golden/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString one(const QjXmlMap& fields) {
    return QjXml::serialize(QStringLiteral("R"), fields);
}

// Wraps one text as element A below root R, the frame that the expected strings in the leaf tests
// spell out.
QString leaf(const QString& text) {
    return one(QjXmlMap().add(QStringLiteral("A"), text));
}

}  // namespace

TEST(QjXmlWrite, ExampleDocument) {
    // Pairs form a list of named maps, so a name may occur more than once, as order lines need.
    QjXmlPairs lines;
    lines.emplace_back(QStringLiteral("OrderDetail"), QjXmlMap().add(QStringLiteral("Quantity"), 2));
    // Combines the main cases in one document: an absent optional, a text with surplus spaces and
    // a nested list.
    const auto fields = QjXmlMap()
                            .add(QStringLiteral("OrderId"), QStringLiteral("A1"))
                            .add(QStringLiteral("Description"), std::optional<QString>())
                            .add(QStringLiteral("CustomerName"), QStringLiteral("  An  Bình "))
                            .add(QStringLiteral("OrderDetails"), lines);
    EXPECT_EQ(QjXml::serialize(QStringLiteral("Order"), fields), goldenText("legacy_example.xml"));
}

TEST(QjXmlWrite, LeafTable) {
    // An empty or blank text still writes an opening and a closing tag, unlike an empty container,
    // which closes itself. The characters & and < are escaped each time, but > only where it would
    // end a ]]> sequence, so x]]>y]>z]] > changes in one place. Control characters become decimal
    // references, except those that count as white space and fold, and NUL, which is dropped. The
    // NUL row passes its length of 3 because the text would otherwise end at the NUL.
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"empty", QString(), "<R>\n  <A></A>\n</R>"},
        {"blank", QStringLiteral(" \t\n "), "<R>\n  <A></A>\n</R>"},
        {"folded", QStringLiteral(" a\t\tb\r\nc  "), "<R>\n  <A>a b c</A>\n</R>"},
        {"reserved", QStringLiteral("A & B <C>"), "<R>\n  <A>A &amp; B &lt;C></A>\n</R>"},
        {"quote kept", QStringLiteral("say \"hi\" 'x'"), "<R>\n  <A>say \"hi\" 'x'</A>\n</R>"},
        {"cdata end", QStringLiteral("x]]>y]>z]] >"), "<R>\n  <A>x]]&gt;y]>z]] ></A>\n</R>"},
        {"controls", QString::fromUtf16(u"a\u0001b\u001fc\u007fd\u0084e\u0086f\u009f"),
         "<R>\n  <A>a&#1;b&#31;c&#127;d&#132;e&#134;f&#159;</A>\n</R>"},
        {"vertical tab and form feed fold", QString::fromUtf16(u"a\u000b\u000cb"), "<R>\n  <A>a b</A>\n</R>"},
        {"nul left out", QString::fromUtf16(u"a\u0000b", 3), "<R>\n  <A>ab</A>\n</R>"},
        {"vietnamese", QStringLiteral("Bánh mì đặc biệt"), "<R>\n  <A>Bánh mì đặc biệt</A>\n</R>"},
    };
    for (const auto& c : cases) EXPECT_EQ(leaf(c.text), c.expected) << c.name;
}

// The folding follows QString::simplified(): NEL and the no-break spaces are
// white space, the byte-order mark is not (regular-expression flavours differ
// on both).
TEST(QjXmlWrite, WhiteSpaceFoldsAsSimplified) {
    const QString samples[] = {
        QString::fromUtf16(u"a\u0085b"), QString::fromUtf16(u"a\ufeffb"), QString::fromUtf16(u"\u00a0a\u2003b\u3000"),
        QString::fromUtf16(u"a\u2028b"), QStringLiteral("\n\n x  y \t"),
    };
    for (const auto& sample : samples) {
        // The expected text comes from simplified() itself, so the samples must not contain
        // characters that the writer escapes.
        EXPECT_EQ(leaf(sample), "<R>\n  <A>" + sample.simplified() + "</A>\n</R>") << sample.toStdString();
    }
    // These two results are written out by hand, so they hold even if simplified() were to change:
    // NEL turns into a space and the byte-order mark stays.
    EXPECT_EQ(leaf(QString::fromUtf16(u"a\u0085b")), "<R>\n  <A>a b</A>\n</R>");
    EXPECT_EQ(leaf(QString::fromUtf16(u"a\ufeffb")), QString::fromUtf16(u"<R>\n  <A>a\ufeffb</A>\n</R>"));
}

TEST(QjXmlWrite, ValueForms) {
    // Decimals lose trailing zeros and exponents: 12.50 becomes 12.5 and 5e-2 becomes 0.05. Times
    // drop their milliseconds and carry no zone mark, so the UTC value is written with its own
    // clock fields and without a Z. The year is padded to four digits, 812 to 0812. The absent
    // date leaves no element at all.
    const auto fields = QjXmlMap()
                            .add(QStringLiteral("D1"), Decimal::parse(std::string_view("12.50")))
                            .add(QStringLiteral("D2"), Decimal(100))
                            .add(QStringLiteral("D3"), Decimal::parse(std::string_view("-0.25")))
                            .add(QStringLiteral("D4"), Decimal::parse(std::string_view("5e-2")))
                            .add(QStringLiteral("I"), 7)
                            .add(QStringLiteral("T"), true)
                            .add(QStringLiteral("F"), false)
                            .add(QStringLiteral("When"), *DateTime::local(2024, 3, 5, 9, 7, 3, 250))
                            .add(QStringLiteral("Utc"), *DateTime::utc(2024, 3, 5, 23, 0, 0))
                            .add(QStringLiteral("Old"), *DateTime::local(812, 1, 2, 3, 4, 5))
                            .add(QStringLiteral("Gone"), std::optional<DateTime>());
    // Elements appear in the order in which they were added, so reordering the add() calls changes
    // the document.
    EXPECT_EQ(one(fields),
              "<R>\n  <D1>12.5</D1>\n  <D2>100</D2>\n  <D3>-0.25</D3>\n  <D4>0.05</D4>\n  <I>7</I>\n  <T>true</T>\n"
              "  <F>false</F>\n  <When>2024-03-05T09:07:03</When>\n  <Utc>2024-03-05T23:00:00</Utc>\n"
              "  <Old>0812-01-02T03:04:05</Old>\n</R>");
}

TEST(QjXmlWrite, EmptyContainersSelfClose) {
    EXPECT_EQ(one(QjXmlMap().add(QStringLiteral("M"), QjXmlMap()).add(QStringLiteral("L"), QjXmlPairs())),
              "<R>\n  <M/>\n  <L/>\n</R>");
    // A map of absent values writes no children either.
    EXPECT_EQ(one(QjXmlMap().add(QStringLiteral("M"), QjXmlMap().add(QStringLiteral("X"), std::optional<QString>()))),
              "<R>\n  <M/>\n</R>");
    // An empty root closes itself just as an empty nested map does.
    EXPECT_EQ(one(QjXmlMap()), "<R/>");
    QjXmlPairs pairs;
    pairs.emplace_back(QStringLiteral("P"), QjXmlMap());
    pairs.emplace_back(QStringLiteral("P"),
                       QjXmlMap().add(QStringLiteral("N"), QjXmlMap().add(QStringLiteral("V"), 1)));
    // Each level indents by two more spaces. Both entries keep the name P, the empty one as a
    // single tag and the other with its children nested below.
    EXPECT_EQ(one(QjXmlMap().add(QStringLiteral("L"), pairs)),
              "<R>\n  <L>\n    <P/>\n    <P>\n      <N>\n        <V>1</V>\n      </N>\n    </P>\n  </L>\n</R>");
}

TEST(QjXmlWrite, WrittenTextReadsBack) {
    // The samples hold single spaces only and none at the ends. Writing folds white space, so
    // other texts would not come back unchanged.
    const QString texts[] = {QStringLiteral("A & B <C>"), QStringLiteral("x]]>y"), QStringLiteral("Bình \"An\" >")};
    for (const auto& text : texts) {
        const auto doc = QjXml::parse(leaf(text));
        // The element was written as A and is looked up as a, which works because names are
        // compared without regard to case.
        EXPECT_EQ(QjXml::text(*doc.firstElement(), QStringLiteral("a")), text);
    }
}

TEST(QjXmlRead, LookupRules) {
    const auto doc = QjXml::parse(
        QStringLiteral("<r xmlns:x=\"urn:x\"><entityid>1</entityid><EntityId>2</EntityId><Inner><Deep>3</Deep></Inner>"
                       "<x:Pre> 4 </x:Pre><q:Undeclared>5</q:Undeclared><Mixed>  out <b>in</b> end </Mixed>"
                       "<C><![CDATA[a<b]]></C><Blank>   </Blank><Empty/></r>"));
    const auto& root = *doc.firstElement();
    EXPECT_EQ(QjXml::text(root, QStringLiteral("EntityId")), "1");  // case folded, first match wins
    EXPECT_EQ(QjXml::text(root, QStringLiteral("ENTITYID")), "1");
    EXPECT_EQ(QjXml::text(root, QStringLiteral("Deep")), std::nullopt);  // no grandchildren
    // The text of an element takes in its descendants, so Inner yields the 3 that stands inside
    // Deep, although Deep itself cannot be reached from the root.
    EXPECT_EQ(QjXml::text(root, QStringLiteral("Inner")), "3");
    EXPECT_EQ(QjXml::idOf(root, QStringLiteral("Pre")), "4");  // prefix ignored
    // A prefix that was never declared is accepted and ignored like a declared one, so the
    // document still parses.
    EXPECT_EQ(QjXml::intOf(root, QStringLiteral("Undeclared")), 5);
    EXPECT_EQ(QjXml::text(root, QStringLiteral("Mixed")), "  out in end ");
    // idOf trims the ends of the same text that text() returns untouched; spaces inside it stay.
    EXPECT_EQ(QjXml::idOf(root, QStringLiteral("Mixed")), "out in end");
    EXPECT_EQ(QjXml::text(root, QStringLiteral("C")), "a<b");
    EXPECT_EQ(QjXml::text(root, QStringLiteral("Blank")), "   ");  // white space kept
    EXPECT_EQ(QjXml::text(root, QStringLiteral("Empty")), "");
    EXPECT_EQ(QjXml::text(root, QStringLiteral("Missing")), std::nullopt);
    // An absent element gives an empty id, while text() keeps absent and empty apart. Use text()
    // where that difference matters.
    EXPECT_EQ(QjXml::idOf(root, QStringLiteral("Missing")), "");
    ASSERT_NE(QjXml::child(doc, QStringLiteral("R")), nullptr);  // a document's child is its root
}

TEST(QjXmlRead, DeclarationsAndComments) {
    // Replies come as text already decoded: a declared encoding changes nothing.
    const auto doc = QjXml::parse(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- note --><R><A>Bình<!-- x -->An</A><?pi data?></R>"));
    // The comment splits the content into two pieces, which are joined without a gap. The
    // processing instruction has no effect on the result.
    EXPECT_EQ(QjXml::text(*doc.firstElement(), QStringLiteral("A")), "BìnhAn");
    // The byte overload has to decode the input itself: the bytes c3 ac are the UTF-8 form of ì.
    const auto bytes = QjXml::parse(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><A>B\xc3\xacnh</A></R>"));
    EXPECT_EQ(QjXml::text(*bytes.firstElement(), QStringLiteral("a")), "Bình");
}

TEST(QjXmlRead, ManyChildrenUseTheSameRules) {
    QString text = QStringLiteral("<r>");
    // Forty children, F0 to F39, make this root much wider than those in the other tests. The
    // lookup results must not depend on that width.
    for (int i = 0; i < 40; ++i) text += QStringLiteral("<F%1>%1</F%1>").arg(i);
    // The late f3 has the same folded name as F3, so asking for F3 must still give the earlier 3.
    // The accented name shows that case folding reaches beyond ASCII.
    text += QStringLiteral("<f3>dup</f3><ÉTÉ>s</ÉTÉ></r>");
    const auto doc = QjXml::parse(text);
    const auto& root = *doc.firstElement();
    EXPECT_EQ(QjXml::intOf(root, QStringLiteral("f39")), 39);
    EXPECT_EQ(QjXml::text(root, QStringLiteral("F3")), "3");
    EXPECT_EQ(QjXml::text(root, QStringLiteral("été")), "s");
    EXPECT_EQ(QjXml::child(root, QStringLiteral("F40")), nullptr);
}

TEST(QjXmlRead, ValueReaders) {
    const auto doc = QjXml::parse(QStringLiteral(
        "<r><I1> 42 </I1><I2></I2><I3>4.2</I3><I4>-7</I4><I5>+8</I5><D1>letters</D1><D2> 12.50 </D2><D3/>"
        "<T1></T1><T2>2024-03-05T09:07:03</T2><T3>2024-03-05T02:07:03Z</T3><T4>nope</T4><T5>2024-03-05</T5></r>"));
    const auto& r = *doc.firstElement();
    EXPECT_EQ(QjXml::intOf(r, QStringLiteral("I1")), 42);
    EXPECT_EQ(QjXml::intOf(r, QStringLiteral("I2")), 0);
    // A fraction is not cut to 4; the whole value falls back to 0, just as empty and missing
    // elements do. A caller cannot tell these cases from a real 0.
    EXPECT_EQ(QjXml::intOf(r, QStringLiteral("I3")), 0);
    EXPECT_EQ(QjXml::intOf(r, QStringLiteral("I4")), -7);
    EXPECT_EQ(QjXml::intOf(r, QStringLiteral("I5")), 8);
    EXPECT_EQ(QjXml::intOf(r, QStringLiteral("none")), 0);
    // Letters and an empty element both read as zero, without an exception.
    EXPECT_EQ(QjXml::decimalOf(r, QStringLiteral("D1")), Decimal());
    EXPECT_EQ(QjXml::decimalOf(r, QStringLiteral("D2")), Decimal::parse(std::string_view("12.5")));
    EXPECT_EQ(QjXml::decimalOf(r, QStringLiteral("D3")), Decimal());
    EXPECT_EQ(QjXml::dateOf(r, QStringLiteral("T1")), std::nullopt);
    // Without a zone mark the time is taken as local; the trailing Z in T3 makes it UTC. A date
    // alone, as in T5, becomes local midnight, and unreadable text gives no date.
    EXPECT_EQ(QjXml::dateOf(r, QStringLiteral("T2")), DateTime::local(2024, 3, 5, 9, 7, 3));
    EXPECT_EQ(QjXml::dateOf(r, QStringLiteral("T3")), DateTime::utc(2024, 3, 5, 2, 7, 3));
    EXPECT_EQ(QjXml::dateOf(r, QStringLiteral("T4")), std::nullopt);
    EXPECT_EQ(QjXml::dateOf(r, QStringLiteral("T5")), DateTime::local(2024, 3, 5));
}

TEST(QjXmlRead, RefusedTexts) {
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"malformed", QStringLiteral("<a><b></a>")},
        {"empty", QString()},
        {"doctype with entity", QStringLiteral("<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>")},
        {"plain doctype", QStringLiteral("<!DOCTYPE r><r/>")},
        {"undeclared entity", QStringLiteral("<r>&e;</r>")},
        {"control reference", QStringLiteral("<r>&#1;</r>")},
        {"too deep", QStringLiteral("<a>").repeated(65) + QStringLiteral("</a>").repeated(65)},
        {"very deep", QStringLiteral("<a>").repeated(100000)},
    };
    // A document type declaration is refused even when it defines no entity. The reference &#1; is
    // refused too, although the writer produces it for that control character. Nesting fails from
    // 65 levels on, one past the limit.
    for (const auto& c : cases) EXPECT_THROW(QjXml::parse(c.text), QjXmlParseError) << c.name;
    // Exactly at the depth limit is fine.
    EXPECT_NO_THROW(QjXml::parse(QStringLiteral("<a>").repeated(64) + QStringLiteral("</a>").repeated(64)));
}

TEST(QjXmlRead, Limits) {
    EXPECT_EQ(QjXml::kMaxTextBytes, 64 * 1024 * 1024);
    EXPECT_EQ(QjXml::kMaxDepth, 64);
    EXPECT_EQ(QjXml::kMaxNodes, 8'000'000);
    // One byte more than the limit, so the size check has to answer in both overloads, for bytes
    // and for decoded text.
    QByteArray big(QjXml::kMaxTextBytes + 1, ' ');
    big.replace(0, 3, "<r>");
    EXPECT_THROW(QjXml::parse(big), QjXmlParseError);
    EXPECT_THROW(QjXml::parse(QString::fromLatin1(big)), QjXmlParseError);

    // Counted nodes are elements and texts alike, the root included.
    const vyk::QjXmlLimits small{.maxTextBytes = 64, .maxDepth = 3, .maxNodes = 4};
    // Four nodes, r, a, the text x and b, just reach the limit of 4. Adding c on the next line
    // makes five.
    EXPECT_NO_THROW(QjXml::parse(QStringLiteral("<r><a>x</a><b/></r>"), small));
    EXPECT_THROW(QjXml::parse(QStringLiteral("<r><a>x</a><b/><c/></r>"), small), QjXmlParseError);
    // This has four nodes and two levels, both allowed; only the padding to 65 characters goes
    // over the limit of 64.
    EXPECT_THROW(QjXml::parse(QStringLiteral("<r><a>x</a>y</r>").leftJustified(65, u' '), small), QjXmlParseError);
    EXPECT_NO_THROW(QjXml::parse(QStringLiteral("<r><a><b/></a></r>"), small));
    // Four nested elements stay within the node limit, so it is the depth of 4 against 3 that is
    // refused. The line above stops at depth 3.
    EXPECT_THROW(QjXml::parse(QStringLiteral("<r><a><b><c/></b></a></r>"), small), QjXmlParseError);
}

TEST(QjXmlDateStamps, CompactForms) {
    EXPECT_EQ(vyk::_yyyymmdd(*DateTime::local(2024, 3, 5, 14, 25, 1)), "20240305");
    EXPECT_EQ(vyk::_yyyymmddhhmmss(*DateTime::local(2024, 3, 5, 14, 25, 1)), "20240305142501");
    // The year is not padded here: 999 gives a stamp of seven characters, while the XML writer
    // pads its years to four digits.
    EXPECT_EQ(vyk::_yyyymmdd(*DateTime::local(999, 1, 2)), "9990102");
}
