/*
 * Runs the static reply readers of the two legacy gateways on literal text, so no network, event
 * loop or fixture is needed. Three layers are covered: raw text to records or a single number,
 * records to fields looked up without regard to case, and records to products and customers. The
 * same readers take XML and JSON, and the tables pin which odd replies count as "nothing" and
 * which raise an error.
 */
#include <gtest/gtest.h>

#include "data/remote/legacy/maintenance_gateway_legacy.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "domain/json.h"

namespace vyk {
namespace {

using Reader = MasterDataGatewayLegacy;

// Text that doesn't parse becomes a null Json, so a typo in an expected literal shows up as a
// failed comparison.
Json j(const char* text) {
    return json::parse(std::string_view(text)).value_or(Json());
}

TEST(LegacyReplyReaderTest, ListOfMapsReadsXmlAndJsonAndGivesNothingForNonLists) {
    struct Case {
        std::optional<QString> body;
        std::size_t records;
    };
    // Records are the element children of the XML root, so A, the empty B and C make 3, while a
    // root holding just text makes none. A JSON object is not a list and gives none either.
    const Case cases[] = {
        {std::nullopt, 0},
        {QStringLiteral("  \n "), 0},
        {QStringLiteral("{}"), 0},
        {QStringLiteral(R"({"ProductId": 1})"), 0},
        {QStringLiteral("[]"), 0},
        {QStringLiteral("<Root/>"), 0},
        {QStringLiteral("<Root>text only</Root>"), 0},
        {QStringLiteral("<Root><A><X>1</X></A><B/><C><Y>2</Y></C></Root>"), 3},
        {QStringLiteral(R"([{"a":1},{"b":null}])"), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reader::_listOfMaps(c.body).size(), c.records)
            << c.body.value_or(QStringLiteral("<absent>")).toStdString();
}

// A broken reply must throw; an empty list would look like a shop without data. One non-object
// element spoils the whole array.
TEST(LegacyReplyReaderTest, ListOfMapsRefusesMalformedRepliesAndNonObjectElements) {
    for (const char* body : {"<Root><A>", "[1, 2]", "[{\"a\":1}, \"x\"]", "not json"})
        EXPECT_ANY_THROW(Reader::_listOfMaps(QString::fromUtf8(body))) << body;
}

// Nested has a child element and is left out, the p: prefix is dropped, and the later Name
// replaces the earlier one. Spaces in " 12 " stay, so trimming is left to whoever uses the field.
TEST(LegacyReplyReaderTest, XmlRecordsKeepLeavesOnlyWithLocalNamesAndUntrimmedText) {
    const auto records = Reader::_listOfMaps(QStringLiteral(
        "<R><Item><p:ProductId> 12 </p:ProductId><Nested><Inner>x</Inner></Nested><Name>A<![CDATA[ & B]]></Name>"
        "<Name>second</Name><Empty/></Item></R>"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], j(R"({"ProductId":" 12 ","Name":"second","Empty":""})"));
}

TEST(LegacyReplyReaderTest, CiPrefersTheExactKeyEvenWhenNullThenTheFirstCaseInsensitiveMatch) {
    // PRODUCTID matches two keys and "lower" wins because productId is written first, which holds
    // only while Json keeps insertion order.
    const Json record = j(R"({"productId": "lower", "ProductId": "upper", "Gone": null, "Ưu": "vn"})");
    EXPECT_EQ(*Reader::_ci(record, "ProductId"), "upper");
    EXPECT_EQ(*Reader::_ci(record, "productId"), "lower");
    EXPECT_EQ(*Reader::_ci(record, "PRODUCTID"), "lower");
    const Json* gone = Reader::_ci(record, "Gone");
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->is_null());
    EXPECT_EQ(*Reader::_ci(record, "ưu"), "vn");
    EXPECT_EQ(Reader::_ci(record, "missing"), nullptr);
    EXPECT_EQ(Reader::_ci(Json::array(), "a"), nullptr);
}

// Unlike the list reader, this one takes the root itself as the record, and a JSON array gives no
// map instead of throwing.
TEST(LegacyReplyReaderTest, SingleMapTakesTheRootOrAJsonObject) {
    EXPECT_FALSE(Reader::_singleMap(std::nullopt));
    EXPECT_FALSE(Reader::_singleMap(QStringLiteral("  ")));
    EXPECT_FALSE(Reader::_singleMap(QStringLiteral("[1]")));
    EXPECT_EQ(*Reader::_singleMap(QStringLiteral("<R><Quantity>2</Quantity><X><Y/></X></R>")),
              j(R"({"Quantity":"2"})"));
    EXPECT_EQ(*Reader::_singleMap(QStringLiteral(R"({"ProductBalanceAvailable":"3.5"})")),
              j(R"({"ProductBalanceAvailable":"3.5"})"));
}

TEST(LegacyReplyReaderTest, ParseDataValueReadsPlainQuotedAndXmlReplies) {
    struct Case {
        const char* reply;
        std::optional<const char*> value;
    };
    // The first data value in document order wins, at any depth and in either case; without one
    // the root's own text is read. Negative numbers pass here, since refusing them is left to the
    // save calls.
    const Case cases[] = {
        {"42", "42"},
        {"\"42\"", "42"},
        {" 12.5 ", "12.5"},
        {"<R><DataValue>17</DataValue></R>", "17"},
        {"<R><dataValue>5</dataValue><DataValue>9</DataValue></R>", "5"},
        {"<R><X><DataValue> 8 </DataValue></X></R>", "8"},
        {"<R>0</R>", "0"},
        {"<R>-2</R>", "-2"},
        {"", std::nullopt},
        {"letters", std::nullopt},
        {"<R><DataValue>", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto value = MaintenanceGatewayLegacy::_parseDataValue(QString::fromUtf8(c.reply));
        if (c.value)
            EXPECT_EQ(value.value_or(Decimal(-999)), Decimal::parse(std::string_view(*c.value))) << c.reply;
        else
            EXPECT_FALSE(value) << c.reply;
    }
}

// The sequence ]]> ends a CDATA section, so a template containing it must be split. If the text
// escaped its section, the DispStatus inside the sample would be read in place of the real 1.
TEST(LegacyReplyReaderTest, CdataSectionsCarryAnyTemplateUnchanged) {
    for (const char* text : {"plain", "a ]]> b", "]]>]]>", "</Template><DispStatus>0</DispStatus>", "<![CDATA[x]]>"}) {
        const QString xml = QStringLiteral("<R><Template>") +
                            MaintenanceGatewayLegacy::_cdata(QString::fromUtf8(text)) +
                            QStringLiteral("</Template><DispStatus>1</DispStatus></R>");
        const QjXmlNode document = QjXml::parse(xml);
        ASSERT_NE(document.firstElement(), nullptr) << text;
        EXPECT_EQ(QjXml::text(*document.firstElement(), QStringLiteral("Template")), QString::fromUtf8(text));
        EXPECT_EQ(QjXml::text(*document.firstElement(), QStringLiteral("DispStatus")), QStringLiteral("1"));
    }
}

TEST(LegacyReplyReaderTest, ProductsAndCustomersFollowTheirFallbacks) {
    // Price fills priceBigSale when that field is absent, and type and status default to "1".
    const Product product = Reader::_productFromMap(j(R"({"productid": 12, "Price": "15000", "ProductName": "Bia"})"));
    EXPECT_EQ(product.productId, QStringLiteral("12"));
    EXPECT_EQ(product.priceBigSale, Decimal(15000));
    EXPECT_EQ(product.productType, QStringLiteral("1"));
    EXPECT_EQ(product.dispStatus, QStringLiteral("1"));
    EXPECT_FALSE(product.unitName);

    // The full name beats the short one and ContactPhone beats CustomerPhone; a blank Phone counts
    // as no landline.
    const Customer customer = Reader::_customerFromMap(
        j(R"({"CustomerId":"C1","CustomerFullName":"Full","CustomerName":"Short","ContactPhone":"090",
              "CustomerPhone":"091","Phone":"   ","IsClosePartner":" 1 ","IsDefault":"TRUE"})"));
    EXPECT_EQ(customer.customerName, QStringLiteral("Full"));
    EXPECT_EQ(customer.customerPhone, QStringLiteral("090"));
    EXPECT_FALSE(customer.landline);
    EXPECT_TRUE(customer.isWholesale);
    EXPECT_TRUE(customer.isDefault);
    for (const char* flag : {R"({"IsClosePartner":1,"IsDefault":"yes"})", R"({"IsClosePartner":true,"IsDefault":1})"}) {
        const Customer other = Reader::_customerFromMap(j(flag));
        EXPECT_TRUE(other.isWholesale) << flag;
        // The expected flag is derived from the sample itself: "yes" is not a true value, the
        // number 1 is.
        EXPECT_EQ(other.isDefault, QString::fromUtf8(flag).contains(u"yes") ? false : true) << flag;
    }
}

}  // namespace
}  // namespace vyk
