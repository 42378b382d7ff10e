/*
 * Pins how a PosSettings document is read and written, and the functions that derive new settings
 * from old ones. Text goes through read into a PosSettings and a list of damaged keys, and
 * toJsonText leads back. A damaged field costs only itself, while text that is not an object
 * throws. The later tests cover changing the store header with the location, moving an old API
 * configuration over, adopting a default printer, and keeping the kitchen printer list in step
 * with the single kitchen fields. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "core/pos_settings.h"
#include "domain/json.h"

namespace vyk {
namespace {

/// A printer with the given fields changed from the defaults.
KitchenPrinterConfig printer(const std::function<void(KitchenPrinterConfig&)>& edit) {
    // Starts from the default values, so a caller names only the fields that matter to it.
    // Returning by value lets a table row build its printer in place.
    KitchenPrinterConfig config;
    edit(config);
    return config;
}

// problems receives the keys of fields that were present but damaged; null means the caller does
// not want them. Text that is not an object throws instead of being noted there.
PosSettings read(const char* text, QStringList* problems = nullptr) {
    return PosSettings::fromJsonText(QString::fromUtf8(text), problems);
}

TEST(PosSettingsDocument, DefaultDocumentIsWrittenInKeyOrderWithoutWhiteSpace) {
    // The comparison is exact, so it pins key order and spacing as well as the values. A kitchen
    // paper size that is not set is written as null, whereas a printer list that is not set is
    // left out altogether. The raw literals are joined without a separator, so each piece must
    // carry its own trailing comma.
    const QString expected = QString::fromUtf8(
        R"({"printerTransport":"tcp","windowsPrinterName":"","printerHost":"","printerPort":9100,"paperSize":"k80",)"
        R"("receiptTemplate":"standard","orderReceiptTemplate":"standard","useDesignedInvoice":true,)"
        R"("useDesignedOrder":true,"receiptLayout":{"welcome":"","title":"HÓA ĐƠN BÁN LẺ",)"
        R"("footer":"Cảm ơn quý khách!","singleLine":false,"bigStoreName":true,"showWelcome":false,)"
        R"("showAddress":true,"showPhone":true,"showInvoiceNo":true,"showDate":true,"showEmployee":true,)"
        R"("showCustomer":true,"showTable":true,"showColUnitPrice":true,"showColDiscount":true,)"
        R"("showTotalQuantity":true,"showSubtotal":true,"showDiscount":true,"showTax":true,"showPayment":true,)"
        R"("showFooter":true},"receiptTemplateId":"","designedTemplates":{},"designedTemplateIds":{},)"
        R"("designedTemplatesLocationId":"","discountAsPercent":false,"printAfterPayment":true,"openDrawer":true,)"
        R"("autoPrintOnQrPaid":true,"storeName":"VYK POS","storeAddress":"","storePhone":"",)"
        R"("storeInfoLocationId":"","storeInfoByLocation":{},"bankBin":"","bankAccount":"","bankHolder":"",)"
        R"("kitchenPrinterHost":"","kitchenPrinterTransport":"tcp","kitchenWindowsPrinterName":"",)"
        R"("kitchenPrinterPort":9100,"kitchenPaperSize":null,"kitchenPrintCopies":1,"loyaltyPointValue":1,)"
        R"("lanMode":"standalone","lanServerHost":"","lanServerName":"","apiConfig":{"auth":"v3","orders":"v3",)"
        R"("masterData":"v3","util":"v3","legacyBaseUrl":"http://legacy.vyk-pos.vn:8180/ZaReva/rest/dravel/",)"
        R"("modernBaseUrl":"","v3BaseUrl":"https://api.vyk-pos.vn/api/"},"apiConfigMigrated":false,)"
        R"("localeCode":"vi","lastSaleMode":"button","fullscreenSale":true})");
    EXPECT_EQ(PosSettings{}.toJsonText(), expected);
    EXPECT_EQ(PosSettings{}.toJson().size(), 41u) << "42 keys less the absent printer list";
    // Absent keys take the defaults. This holds for the document as a whole but not for an
    // apiConfig group that is present and empty, which reads as legacy.
    EXPECT_EQ(read("{}"), PosSettings{});
}

// A field lost in writing or reading comes back as its default, so only a value away from the
// default reveals the loss. A new field needs such a value here too.
TEST(PosSettingsDocument, EveryFieldSurvivesARoundTrip) {
    PosSettings s;
    s.printerTransport = PrinterTransport::windows;
    s.windowsPrinterName = QStringLiteral("XP-80C");
    s.paperSize = PaperSize::a5;
    s.receiptTemplate = ReceiptTemplate::large;
    s.orderReceiptTemplate = ReceiptTemplate::compact;
    s.useDesignedOrder = false;
    s.receiptLayout.footer = QStringLiteral("Hẹn gặp lại");
    s.receiptLayout.showTax = false;
    s.designedTemplates = {{QStringLiteral("Invoice"), QStringLiteral("<TemplateBill/>")}};
    s.designedTemplateIds = {{QStringLiteral("Invoice"), QStringLiteral("42")}};
    // The default name is not empty, so an emptied name must come back empty and not turn into the
    // default. Qt compares a null QString equal to an empty one, so the round trip need not keep
    // that difference.
    s.storeName = QString();
    s.storeInfoByLocation = {{QStringLiteral("L1"), {{QStringLiteral("name"), QStringLiteral("Shop A")}}}};
    s.kitchenPaperSize = PaperSize::k58;
    s.kitchenPrinters = QList<KitchenPrinterConfig>{printer([](auto& p) {
        p.id = QStringLiteral("k1");
        p.port = 9101;
    })};
    s.loyaltyPointValue = 1000;
    s.lanMode = LanMode::client;
    s.apiConfig.orders = ApiBackend::modern;
    // The code has to be one the reader accepts: an unknown one such as "de" would come back as
    // "vi".
    s.localeCode = QStringLiteral("fr");
    s.lastSaleMode = SaleMode::order;
    s.fullscreenSale = false;
    QStringList problems;
    // What the writer produces must also read without a single noted key, or a normal save would
    // look like damage on the next load.
    EXPECT_EQ(PosSettings::fromJsonText(s.toJsonText(), &problems), s);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u',').toStdString();
}

TEST(PosSettingsDocument, ReadingRulesAndPerFieldFallbacks) {
    // holds looks only at the fields its row is about, while problems is compared in full, so an
    // extra or a missing note fails the row too.
    struct Case {
        const char* json;
        std::function<bool(const PosSettings&)> holds;
        QStringList problems;  // keys noted as damaged
    };
    // What an apiConfig group without fields reads as: legacy backends with empty addresses. This
    // is not ApiConfig::defaults(), which uses v3 and has addresses filled in.
    const auto legacyEmpty = [](const PosSettings& s) {
        return s.apiConfig.allLegacy() && s.apiConfig.legacyBaseUrl.isEmpty() && s.apiConfig.v3BaseUrl.isEmpty();
    };
    // An unknown name falls back silently ("usb" gives tcp), whereas a value of the wrong type is
    // noted (lanMode 2). Paper width 32 means k58 and 33 means k80, and it counts only if
    // paperSize is not a known name: "a4" wins over width 32, but "A4" is unknown because of its
    // case, so width 20 decides and gives k58. An apiConfig that is not an object gives the
    // defaults, unlike an empty one.
    const Case cases[] = {
        {R"({"paperWidth": 32})", [](auto& s) { return s.paperSize == PaperSize::k58; }, {}},
        {R"({"paperWidth": 33})", [](auto& s) { return s.paperSize == PaperSize::k80; }, {}},
        {R"({"paperSize": "a4", "paperWidth": 32})", [](auto& s) { return s.paperSize == PaperSize::a4; }, {}},
        {R"({"paperSize": "A4", "paperWidth": 20})", [](auto& s) { return s.paperSize == PaperSize::k58; }, {}},
        {R"({"localeCode": "de"})", [](auto& s) { return s.localeCode == "vi"; }, {}},
        {R"({"localeCode": "en"})", [](auto& s) { return s.localeCode == "en"; }, {}},
        {R"({"storeName": ""})", [](auto& s) { return s.storeName.isEmpty(); }, {}},
        {R"({"kitchenPrinters": []})", [](auto& s) { return s.kitchenPrinters && s.kitchenPrinters->isEmpty(); }, {}},
        {R"({"kitchenPrinters": {}})", [](auto& s) { return !s.kitchenPrinters; }, {}},
        {R"({"apiConfig": {}})", legacyEmpty, {}},
        {R"({"apiConfig": 5})", [](auto& s) { return s.apiConfig == ApiConfig::defaults(); }, {}},
        {R"({"lanMode": "master", "printerTransport": "usb"})",
         [](auto& s) { return s.lanMode == LanMode::standalone && s.printerTransport == PrinterTransport::tcp; },
         {}},
        {R"({"designedTemplates": {"Invoice": 12, "Order": "x"}, "designedTemplateIds": []})",
         [](auto& s) {
             // A number inside a string map becomes its text, 12 giving "12", and an array in
             // place of the map reads as an empty map. Neither is noted as damage.
             return s.designedTemplates.value("Invoice") == "12" && s.designedTemplates.value("Order") == "x" &&
                    s.designedTemplateIds.isEmpty();
         },
         {}},
        {R"({"storeInfoByLocation": {"L1": {"name": "A", "phone": 5}, "L2": "x"}})",
         [](auto& s) { return s.storeInfoByLocation.size() == 1 && s.storeInfoByLocation["L1"].value("phone") == "5"; },
         {}},
        {R"({"printerPort": 9100.0, "kitchenPaperSize": "k58"})",
         [](auto& s) { return s.printerPort == 9100 && s.kitchenPaperSize == PaperSize::k58; },
         {}},
        // Damaged fields: the default for that field only, the rest as stored.
        {R"({"printerPort": "9101", "printerHost": "10.0.0.9"})",
         [](auto& s) { return s.printerPort == 9100 && s.printerHost == "10.0.0.9"; },
         {"printerPort"}},
        {R"({"printerPort": 9100.5})", [](auto& s) { return s.printerPort == 9100; }, {"printerPort"}},
        {R"({"printerPort": 70000})", [](auto& s) { return s.printerPort == 9100; }, {"printerPort"}},
        {R"({"storeName": 5, "storePhone": "0909"})",
         [](auto& s) { return s.storeName == "VYK POS" && s.storePhone == "0909"; },
         {"storeName"}},
        {R"({"useDesignedInvoice": "false", "openDrawer": false})",
         [](auto& s) { return s.useDesignedInvoice && !s.openDrawer; },
         {"useDesignedInvoice"}},
        {R"({"lanMode": 2})", [](auto& s) { return s.lanMode == LanMode::standalone; }, {"lanMode"}},
        {R"({"paperWidth": "32"})", [](auto& s) { return s.paperSize == PaperSize::k80; }, {"paperWidth"}},
        {R"({"receiptLayout": {"title": 7, "footer": "Bye"}})",
         [](auto& s) { return s.receiptLayout.title == "HÓA ĐƠN BÁN LẺ" && s.receiptLayout.footer == "Bye"; },
         {"receiptLayout.title"}},
        {R"({"kitchenPrinters": [{"id": "a", "port": "x", "copies": 9}, 3, {"id": "b", "copies": 0}]})",
         [](auto& s) {
             // The entry 3 is not an object and is skipped, so "b" moves from index 2 to index 1.
             // Copies are limited to the range 1 to 4: 9 becomes 4 and 0 becomes 1, without a
             // note. Only the unreadable port is noted, with its index in the key.
             return s.kitchenPrinters->size() == 2 && s.kitchenPrinters->at(0).port == 9100 &&
                    s.kitchenPrinters->at(0).copies == 4 && s.kitchenPrinters->at(1).copies == 1;
         },
         {"kitchenPrinters[0].port"}},
        {R"({"kitchenPrinters": [{"paperSize": "a4"}]})",
         [](auto& s) { return s.kitchenPrinters->at(0).paperSize == PaperSize::k80; },
         {}},
        {R"({"apiConfig": {"auth": "v3", "v3BaseUrl": 5, "legacyBaseUrl": "http://old/"}})",
         [](auto& s) {
             // Inside a group that is present, a damaged address becomes empty and not the default
             // address. Its neighbours stay as stored, and the note carries the dotted path.
             return s.apiConfig.auth == ApiBackend::v3 && s.apiConfig.v3BaseUrl.isEmpty() &&
                    s.apiConfig.legacyBaseUrl == "http://old/";
         },
         {"apiConfig.v3BaseUrl"}},
        {R"({"localeCode": 1})", [](auto& s) { return s.localeCode == "vi"; }, {"localeCode"}},
    };
    for (const Case& c : cases) {
        // A new list for each row, so that notes from one row cannot leak into the next.
        QStringList problems;
        const PosSettings s = read(c.json, &problems);
        EXPECT_TRUE(c.holds(s)) << c.json;
        // For some rows this is the telling check. The ports 9100.0 and 9100.5 both end as 9100,
        // the first because it is a whole number and the second because 9100 is the default; only
        // the note on the second tells them apart. 70000 is beyond the port range and is noted as
        // well.
        EXPECT_EQ(problems, c.problems) << c.json;
    }
}

TEST(PosSettingsDocument, TextThatIsNotAnObjectStillFails) {
    // Three of these are valid JSON, but an array, a string and null have no keys, so falling back
    // field by field is not possible. Returning defaults instead would hide that the stored text
    // was not understood.
    for (const char* text : {"", "not json", "[1]", "\"x\"", "null"})
        EXPECT_THROW(read(text), PosSettingsFormatError) << text;
}

TEST(PosSettingsDocument, StoreHeaderFollowsTheStoreItWasTypedFor) {
    PosSettings typed;
    typed.storeName = QStringLiteral("Shop A");
    typed.storeAddress = QStringLiteral("1 Main St");
    // Holds because the name differs from the default and an address is filled in.
    // storeInfoLocationId is still empty, so the header is bound to no store yet.
    ASSERT_TRUE(typed.hasStoreInfoOverride());

    // Typed while bound to no store, the previous store being L1; entering L2.
    const PosSettings atL2 = storeInfoForLocation(typed, QStringLiteral("L2"), QStringLiteral(" L1 "));
    // Without a binding, the header is taken to belong to the previous location. " L1 " is
    // trimmed, so the header is put aside under the key L1. Nothing is kept for L2, which
    // therefore shows the default name with empty address and phone and stays unbound.
    EXPECT_EQ(atL2.storeName, "VYK POS");
    EXPECT_TRUE(atL2.storeAddress.isEmpty());
    EXPECT_TRUE(atL2.storePhone.isEmpty());
    EXPECT_TRUE(atL2.storeInfoLocationId.isEmpty());
    EXPECT_EQ(atL2.storeInfoByLocation.value("L1").value("name"), "Shop A");
    EXPECT_FALSE(atL2.hasStoreInfoOverride());

    // Back to L1: Shop A again, bound to L1, no longer kept aside.
    const PosSettings atL1 = storeInfoForLocation(atL2, QStringLiteral("L1"), QStringLiteral("L2"));
    // The entry kept for L1 moves back into the single fields and leaves the map, so a header is
    // held in one place at a time. L2 had only the default header, so no entry is made for it.
    EXPECT_EQ(atL1.storeName, "Shop A");
    EXPECT_EQ(atL1.storeAddress, "1 Main St");
    EXPECT_EQ(atL1.storeInfoLocationId, "L1");
    EXPECT_TRUE(atL1.storeInfoByLocation.isEmpty());

    // Entering the bound store again changes nothing; an empty id never does.
    EXPECT_EQ(storeInfoForLocation(atL1, QStringLiteral("L1"), std::nullopt), atL1);
    // An empty location id names no store. Treating it as one would put the header of L1 aside and
    // show the defaults.
    EXPECT_EQ(storeInfoForLocation(atL1, QString(), QStringLiteral("L2")), atL1);
    // Typed for the store being entered: only the binding is added.
    const PosSettings bound = storeInfoForLocation(typed, QStringLiteral("L1"), QStringLiteral("L1"));
    EXPECT_EQ(bound.storeName, "Shop A");
    EXPECT_EQ(bound.storeInfoLocationId, "L1");
    // Nothing typed, nothing kept: unchanged.
    EXPECT_EQ(storeInfoForLocation(PosSettings{}, QStringLiteral("L3"), QStringLiteral("L1")), PosSettings{});
}

TEST(PosSettingsDocument, LegacyApiMigrationAndDefaultPrinter) {
    // An empty group reads as legacy throughout, with empty addresses, which is the state the
    // migration replaces by the defaults.
    PosSettings legacy = read(R"({"apiConfig": {}})");
    const auto migrated = migrateLegacyApiConfig(legacy);
    ASSERT_TRUE(migrated);
    EXPECT_TRUE(migrated->apiConfigMigrated);
    EXPECT_EQ(migrated->apiConfig, ApiConfig::defaults());
    // The flag set by the first call makes the second return nothing, so a legacy configuration
    // chosen after the migration is not replaced.
    EXPECT_FALSE(migrateLegacyApiConfig(*migrated)) << "runs once";

    // Only auth is given, so the groups left out read as legacy while auth is v3. Such a mixture
    // is kept as it is, yet it is flagged so that it is not looked at again.
    PosSettings mixed = read(R"({"apiConfig": {"auth": "v3", "v3BaseUrl": "https://x/"}})");
    const auto flagged = migrateLegacyApiConfig(mixed);
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->apiConfigMigrated);
    EXPECT_EQ(flagged->apiConfig, mixed.apiConfig) << "mixed groups: only the flag changes";

    // An empty printer name leaves nothing to adopt, and an empty optional tells the caller that
    // there is nothing to save.
    EXPECT_FALSE(withDefaultReceiptPrinter(PosSettings{}, QString()));
    PosSettings networked;
    networked.printerHost = QStringLiteral("192.168.1.50");
    // A receipt printer reached by its address is already set up, so the default Windows printer
    // must not displace it.
    EXPECT_FALSE(withDefaultReceiptPrinter(networked, QStringLiteral("XP-80")));
    const auto adopted = withDefaultReceiptPrinter(PosSettings{}, QStringLiteral("XP-80"));
    ASSERT_TRUE(adopted);
    // The transport has to change together with the name, since the default transport is tcp.
    EXPECT_EQ(adopted->printerTransport, PrinterTransport::windows);
    EXPECT_EQ(adopted->windowsPrinterName, "XP-80");
}

TEST(PosSettingsDocument, KitchenPrinterListAndItsMirror) {
    PosSettings s;
    // No kitchen list and no kitchen host are set, so the list is made up of one entry with the id
    // "legacy" built from the single fields. The host comes from the receipt printer, the paper
    // from the receipt paper, and the copies are cut from 7 to 4.
    s.printerHost = QStringLiteral("192.168.1.50");
    s.paperSize = PaperSize::k58;
    s.kitchenPrintCopies = 7;
    const QList<KitchenPrinterConfig> list = s.kitchenPrinterList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, "legacy");
    EXPECT_EQ(list[0].host, "192.168.1.50");
    EXPECT_EQ(list[0].port, 9100);
    EXPECT_EQ(list[0].paperSize, PaperSize::k58) << "no kitchen paper: the receipt paper";
    EXPECT_EQ(list[0].copies, 4);

    s.kitchenPrinterTransport = PrinterTransport::windows;
    s.kitchenWindowsPrinterName = QStringLiteral("Kitchen");
    // With the windows transport the receipt printer's address is not borrowed: the host stays
    // empty although printerHost is set.
    EXPECT_EQ(s.effectiveKitchenPrinter(),
              (EffectiveKitchenPrinter{QString(), 9100, PrinterTransport::windows, QStringLiteral("Kitchen")}));

    // A list that is present but empty means no kitchen printers. Only an absent list leads to the
    // entry made from the single fields.
    EXPECT_TRUE(read(R"({"kitchenPrinters": []})").kitchenPrinterList().isEmpty());

    // Has a host of its own, so only the enabled flag can be the reason for passing it over.
    const KitchenPrinterConfig off = printer([](auto& p) {
        p.enabled = false;
        p.host = QStringLiteral("10.0.0.1");
    });
    const KitchenPrinterConfig on = printer([](auto& p) {
        p.host = QStringLiteral("10.0.0.2");
        p.port = 9101;
        p.paperSize = PaperSize::k58;
        p.copies = 2;
    });
    const PosSettings allOff = PosSettings{}.withKitchenPrinters({off});
    EXPECT_TRUE(allOff.kitchenPrinterHost.isEmpty()) << "every entry disabled: single fields unchanged";
    // The single fields follow the enabled entry although it comes second. The list itself keeps
    // both entries, so a disabled printer is not lost.
    const PosSettings mirrored = PosSettings{}.withKitchenPrinters({off, on});
    EXPECT_EQ(mirrored.kitchenPrinterHost, "10.0.0.2");
    EXPECT_EQ(mirrored.kitchenPrinterPort, 9101);
    EXPECT_EQ(mirrored.kitchenPaperSize, PaperSize::k58);
    EXPECT_EQ(mirrored.kitchenPrintCopies, 2);
    EXPECT_EQ(mirrored.kitchenPrinterList().size(), 2);

    struct AddressCase {
        KitchenPrinterConfig config;
        const char* address;
        bool configured;
    };
    const AddressCase addresses[] = {
        {printer([](auto& p) { p.host = QStringLiteral("10.0.0.5"); }), "10.0.0.5", true},
        {printer([](auto& p) {
             p.host = QStringLiteral("10.0.0.5");
             p.port = 9101;
         }),
         "10.0.0.5:9101", true},
        {printer([](auto& p) { p.port = 9101; }), "", false},
        {printer([](auto& p) {
             p.transport = PrinterTransport::windows;
             p.windowsPrinterName = QStringLiteral("K");
             p.host = QStringLiteral("h");
         }),
         "K", true},
        {printer([](auto& p) {
             p.transport = PrinterTransport::windows;
             p.host = QStringLiteral("h");
         }),
         "", false},
    };
    for (const AddressCase& c : addresses) {
        EXPECT_EQ(c.config.address(), QString::fromUtf8(c.address));
        EXPECT_EQ(c.config.isConfigured(), c.configured) << c.address;
    }
}

}  // namespace
}  // namespace vyk
