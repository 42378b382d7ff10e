/*
 * Tests the settings page's logic as plain functions, with no window, database or event loop. A
 * stored PosSettings is turned into held values by heldValuesOf, a test edits them as a user would
 * type, and savedSettingsDocument or savedApiConfig merges them back over what was stored. The
 * checks cover both sides of that merge: what the page may replace and what must come through
 * unchanged. Separate tables cover the layout's width rules, the choice of section and whether a
 * save moves to another server. The tests share no state.
 */
#include <gtest/gtest.h>

#include "application/settings/settings_held_values.h"
#include "application/settings/settings_page_layout.h"

namespace vyk {
namespace {

// Keeps the default backends, which the tests below rely on being v3 for the four groups, and
// changes the address alone. An empty address is allowed and stands for the default one.
ApiConfig configOn(const QString& v3BaseUrl) {
    ApiConfig config = ApiConfig::defaults();
    config.v3BaseUrl = v3BaseUrl;
    return config;
}

// Moves the four groups to legacy but leaves v3BaseUrl at its default, which is why several rows
// below expect that default back. Without an argument there is no intermediate address either.
ApiConfig configLegacy(const QString& modernBaseUrl = {}) {
    ApiConfig config = ApiConfig::defaults().copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy,
                                                      ApiBackend::legacy);
    config.modernBaseUrl = modernBaseUrl;
    return config;
}

TEST(SettingsPageLayoutTest, RailPreviewAndButtonByWidthAndPaper) {
    struct Case {
        int width;
        PaperSize paper;
        SettingsPageLayout expected;
    };
    // The rows sit on both sides of each limit. The first flag turns on at 980, not at 979. For A4
    // the third flag is set at 1359 and gives way to the second at 1360, so those two are not set
    // together. The 58 and 80 mm papers get neither, even at 1600.
    const Case cases[] = {
        {979, PaperSize::k80, {false, false, false}},  {980, PaperSize::k80, {true, false, false}},
        {1359, PaperSize::a4, {true, false, true}},    {1360, PaperSize::a4, {true, true, false}},
        {1360, PaperSize::a5, {true, true, false}},    {1600, PaperSize::k58, {true, false, false}},
        {600, PaperSize::a5, {false, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settingsPageLayout(c.width, c.paper), c.expected) << c.width << " " << enumName(c.paper).toStdString();
    }
}

TEST(SettingsPageLayoutTest, InitialSectionOnlyWhenShown) {
    const QList<SettingsSection> cashier = settingsSections(false);
    const QList<SettingsSection> admin = settingsSections(true);
    EXPECT_EQ(cashier.size(), 7);
    EXPECT_EQ(admin.last(), SettingsSection::api);
    EXPECT_EQ(settingsSectionIndex(cashier, QStringLiteral("server")), 5);
    // The API section is only in the administrator's list, at index 7 after the seven others.
    // Asking for it as a cashier gives no index, the same answer as for an unknown name or no name
    // at all.
    EXPECT_EQ(settingsSectionIndex(cashier, QStringLiteral("api")), std::nullopt);
    EXPECT_EQ(settingsSectionIndex(admin, QStringLiteral("api")), 7);
    EXPECT_EQ(settingsSectionIndex(admin, QStringLiteral("nowhere")), std::nullopt);
    EXPECT_EQ(settingsSectionIndex(admin, std::nullopt), std::nullopt);
    // The numbers are section tops, and the last one at 80 or less wins. In {-500, 80, 400} that
    // is index 1, while in {-900, -400, 81} the 81 is just too far down and index 1 stays active.
    EXPECT_EQ(activeSettingsSection({0, 300, 900}), 0);
    EXPECT_EQ(activeSettingsSection({-500, 80, 400}), 1);
    EXPECT_EQ(activeSettingsSection({-900, -400, 81}), 1);
    EXPECT_EQ(activeSettingsSection({20, 300}), 0);
}

TEST(SettingsHeldValuesTest, PopulateReadsTheSwitchFromAllFourGroupsAndFillsABlankAddress) {
    PosSettings settings;
    settings.apiConfig = configOn(QString());
    SettingsHeldValues held = heldValuesOf(settings);
    EXPECT_TRUE(held.v3On);
    EXPECT_EQ(held.text(SettingsField::v3BaseUrl), ApiConfig::defaultV3BaseUrl());

    settings.apiConfig.util = ApiBackend::legacy;
    // The held values are a copy taken from the document, so they have to be read again after the
    // document changes. The orders group keeps its own backend even though the switch now shows
    // off.
    held = heldValuesOf(settings);
    EXPECT_FALSE(held.v3On) << "one group off the current API: the switch shows off";
    EXPECT_EQ(held.ordersBackend, ApiBackend::v3);
}

TEST(SettingsHeldValuesTest, SavedApiConfigDecidesTheOrdersGroup) {
    // Here held is the orders backend the page remembers, orders is what must be saved for that
    // group, and rest is the one value expected for auth, masterData and util.
    struct Case {
        const char* name;
        ApiConfig stored;
        bool v3On;
        ApiBackend held;
        QString typedAddress;
        ApiBackend orders;
        ApiBackend rest;
        QString v3BaseUrl;
    };
    const QString custom = QStringLiteral("https://pos.example.test/api/");
    // With the switch on, the four groups go to v3 and the typed address is trimmed, or replaced
    // by the default when blank. With it off, the typed address is ignored and the stored one
    // stays: the third row types the custom address but still expects the default. Orders stay on
    // modern only if that was held and an intermediate address is stored; otherwise they fall back
    // to legacy.
    const Case cases[] = {
        {"on: all v3 at the typed address", configLegacy(), true, ApiBackend::modern, "  " + custom + " ",
         ApiBackend::v3, ApiBackend::v3, custom},
        {"on with a blank address saves the default", configLegacy(), true, ApiBackend::legacy, "  ",
         ApiBackend::v3, ApiBackend::v3, ApiConfig::defaultV3BaseUrl()},
        {"off: orders on the intermediate service", configLegacy("http://mid.test/"), false, ApiBackend::modern,
         custom, ApiBackend::modern, ApiBackend::legacy, ApiConfig::defaultV3BaseUrl()},
        {"off without an intermediate address stays legacy", configLegacy(), false, ApiBackend::modern, custom,
         ApiBackend::legacy, ApiBackend::legacy, ApiConfig::defaultV3BaseUrl()},
        {"off from all v3: orders legacy", configOn(custom), false, ApiBackend::v3, custom, ApiBackend::legacy,
         ApiBackend::legacy, custom},
    };
    for (const Case& c : cases) {
        SettingsHeldValues held;
        held.v3On = c.v3On;
        held.ordersBackend = c.held;
        held.text(SettingsField::v3BaseUrl) = c.typedAddress;
        const ApiConfig saved = savedApiConfig(c.stored, held);
        EXPECT_EQ(saved.orders, c.orders) << c.name;
        EXPECT_EQ(saved.auth, c.rest) << c.name;
        EXPECT_EQ(saved.masterData, c.rest) << c.name;
        EXPECT_EQ(saved.util, c.rest) << c.name;
        EXPECT_EQ(saved.v3BaseUrl, c.v3BaseUrl) << c.name;
        // The page's switch and address field must not disturb the other two addresses, whichever
        // way the switch is set.
        EXPECT_EQ(saved.legacyBaseUrl, c.stored.legacyBaseUrl) << c.name;
        EXPECT_EQ(saved.modernBaseUrl, c.stored.modernBaseUrl) << c.name;
    }
}

TEST(SettingsHeldValuesTest, ServerChangesOnAFlipOrAnotherV3Origin) {
    const QString base = QStringLiteral("https://api.shop.test/api/");
    struct Case {
        const char* name;
        ApiConfig before;
        ApiConfig after;
        bool changed;
    };
    // Two v3 configurations count as the same server when scheme, host and port agree. Host case,
    // the path and an explicit 443 on https make no difference, but port 8443 or plain http does.
    // Moving only orders from legacy to the intermediate service is not a change either.
    const Case cases[] = {
        {"legacy to v3", configLegacy(), configOn(base), true},
        {"v3 to legacy", configOn(base), configLegacy(), true},
        {"same address", configOn(base), configOn(base), false},
        {"another path on the same origin", configOn(base), configOn("https://API.shop.test:443/v2/"), false},
        {"another host", configOn(base), configOn("https://api.other.test/api/"), true},
        {"another port", configOn(base), configOn("https://api.shop.test:8443/api/"), true},
        {"another scheme", configOn(base), configOn("http://api.shop.test/api/"), true},
        {"blank stands for the default", configOn(""), configOn(ApiConfig::defaultV3BaseUrl()), false},
        {"legacy to intermediate orders", configLegacy("http://mid.test/"),
         configLegacy("http://mid.test/").copyWith(ApiBackend::legacy, ApiBackend::modern, ApiBackend::legacy,
                                                   ApiBackend::legacy),
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(serverChanged(c.before, c.after), c.changed) << c.name;
}

TEST(SettingsHeldValuesTest, SavedDocumentReplacesThePageFieldsAndKeepsTheRest) {
    PosSettings stored;
    // These three fields are not typed on the page here. They are filled so that the checks at the
    // end can tell a kept value from a default one.
    stored.storeInfoLocationId = QStringLiteral("L-old");
    stored.bankAccount = QStringLiteral("0123");
    stored.designedTemplates[QStringLiteral("Invoice")] = QStringLiteral("<TemplateBill/>");
    SettingsHeldValues held = heldValuesOf(stored);
    held.text(SettingsField::storeName) = QStringLiteral("   ");
    held.text(SettingsField::storePhone) = QStringLiteral(" 0901 ");
    // The number parses but is too large for a port, so the save must fall back to 9100 rather
    // than store it or cut it down.
    held.text(SettingsField::printerPort) = QStringLiteral("70000");
    held.text(SettingsField::pointValue) = QStringLiteral("");
    held.text(SettingsField::lanHost) = QStringLiteral(" 192.168.1.10 ");
    held.localeCode = QStringLiteral("fr");
    held.lanMode = LanMode::client;

    // The empty last argument is the location when nobody is signed in, and it must not wipe the
    // stored "L-old". The second save below passes "L-7", which does replace it.
    PosSettings saved = savedSettingsDocument(stored, held, QString());
    EXPECT_EQ(saved.storeName, "VYK POS");
    EXPECT_EQ(saved.storePhone, "0901");
    EXPECT_EQ(saved.printerPort, 9100) << "a port outside 1..65535 would fail every print";
    EXPECT_EQ(saved.loyaltyPointValue, 1);
    EXPECT_EQ(saved.lanServerHost, "192.168.1.10");
    EXPECT_EQ(saved.localeCode, "fr");
    EXPECT_EQ(saved.lanMode, LanMode::client);
    EXPECT_EQ(saved.storeInfoLocationId, "L-old") << "signed out: the stored store stays";
    EXPECT_EQ(saved.bankAccount, "0123");
    EXPECT_EQ(saved.designedTemplates, stored.designedTemplates);

    // A typed zero is a real value and is saved as 0, while the blank field above became 1.
    // Treating the two alike would make it impossible to switch the point value off.
    held.text(SettingsField::pointValue) = QStringLiteral(" 0 ");
    saved = savedSettingsDocument(stored, held, QStringLiteral("L-7"));
    EXPECT_EQ(saved.loyaltyPointValue, 0);
    EXPECT_EQ(saved.storeInfoLocationId, "L-7");
}

// Only a Windows printer gets a spooler name; a TCP one is reached by its host. Callers pass an
// empty host for the Windows transport.
KitchenPrinterConfig kitchenPrinter(const QString& id, bool enabled, PrinterTransport transport, const QString& host) {
    KitchenPrinterConfig printer;
    printer.id = id;
    printer.enabled = enabled;
    printer.transport = transport;
    printer.host = host;
    printer.windowsPrinterName = transport == PrinterTransport::windows ? QStringLiteral("Spool") : QString();
    return printer;
}

TEST(SettingsHeldValuesTest, KitchenFieldEditsTheFirstEnabledNetworkPrinterOfAStoredList) {
    PosSettings stored;
    stored.kitchenPrinterHost = QStringLiteral("10.0.0.1");
    // With no printer list stored, the field edits the single kitchenPrinterHost, so it is
    // editable and its text is trimmed on saving.
    EXPECT_TRUE(kitchenFieldEditable(stored));
    SettingsHeldValues held = heldValuesOf(stored);
    EXPECT_EQ(held.text(SettingsField::kitchenHost), "10.0.0.1");
    held.text(SettingsField::kitchenHost) = QStringLiteral(" 10.0.0.2 ");
    EXPECT_EQ(savedSettingsDocument(stored, held, {}).kitchenPrinterHost, "10.0.0.2");

    stored = stored.withKitchenPrinters({kitchenPrinter("off", false, PrinterTransport::tcp, "10.0.0.9"),
                                         kitchenPrinter("usb", true, PrinterTransport::windows, ""),
                                         kitchenPrinter("bar", true, PrinterTransport::tcp, "10.0.0.20")});
    held = heldValuesOf(stored);
    EXPECT_EQ(held.text(SettingsField::kitchenHost), "10.0.0.20");
    held.text(SettingsField::kitchenHost) = QStringLiteral("10.0.0.21");
    const PosSettings saved = savedSettingsDocument(stored, held, {});
    ASSERT_TRUE(saved.kitchenPrinters);
    EXPECT_EQ((*saved.kitchenPrinters)[2].host, "10.0.0.21") << "the printer kitchen tickets go to";
    EXPECT_EQ((*saved.kitchenPrinters)[0].host, "10.0.0.9");

    // A list without an enabled network printer leaves the field nothing to edit. It shows blank,
    // and text put into it anyway must reach neither the list nor the single host.
    PosSettings spoolOnly = PosSettings{}.withKitchenPrinters({kitchenPrinter("usb", true, PrinterTransport::windows, "")});
    EXPECT_FALSE(kitchenFieldEditable(spoolOnly));
    held = heldValuesOf(spoolOnly);
    EXPECT_EQ(held.text(SettingsField::kitchenHost), "");
    held.text(SettingsField::kitchenHost) = QStringLiteral("10.9.9.9");
    EXPECT_EQ(savedSettingsDocument(spoolOnly, held, {}).kitchenPrinters, spoolOnly.kitchenPrinters);
    EXPECT_EQ(savedSettingsDocument(spoolOnly, held, {}).kitchenPrinterHost, spoolOnly.kitchenPrinterHost);
}

}  // namespace
}  // namespace vyk
