/*
 * Converts one kitchen printer's settings to and from JSON and tells where the printer is reached.
 * Reading goes field by field through a SettingsFieldReader, so one bad value costs only that
 * field its value and the rest of the printer survives.
 */
#include "core/kitchen_printer_config.h"

#include <QStringList>
#include <algorithm>

#include "core/settings_field_reader.h"
#include "domain/json.h"

namespace vyk {

QString KitchenPrinterConfig::address() const {
    if (transport == PrinterTransport::windows) return windowsPrinterName;
    // Host "bep" gives "bep" on port 9100 and "bep:9200" on port 9200; an empty host gives empty
    // text on either.
    if (port != kDefaultPort && !host.isEmpty()) return host + QLatin1Char(':') + QString::number(port);
    return host;
}

// enabled plays no part here, so a switched-off printer can still count as configured.
bool KitchenPrinterConfig::isConfigured() const {
    if (transport == PrinterTransport::tcp) return !host.isEmpty();
    return !windowsPrinterName.isEmpty();
}

Json KitchenPrinterConfig::toJson() const {
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["enabled"] = enabled;
    json["transport"] = enumName(transport).toStdString();
    json["windowsPrinterName"] = windowsPrinterName.toStdString();
    json["host"] = host.toStdString();
    json["port"] = port;
    json["paperSize"] = enumName(paperSize).toStdString();
    json["copies"] = copies;
    json["description"] = description.toStdString();
    return json;
}

// Takes a long long so that a huge stored number is clamped before it is narrowed to int: 0 gives
// 1, 9 gives 4.
int clampKitchenCopies(long long copies) {
    return static_cast<int>(
        std::clamp<long long>(copies, KitchenPrinterConfig::kMinCopies, KitchenPrinterConfig::kMaxCopies));
}

namespace {
// The range is checked on the 64-bit value, before the cast: 70000 is reported as a problem and
// gives the fallback, while 0 passes.
int portFrom(const SettingsFieldReader& reader, const char* key, int fallback) {
    const std::int64_t port = reader.integer(key, fallback);
    if (port < 0 || port > 65535) {
        reader.problem(key);
        return fallback;
    }
    return static_cast<int>(port);
}
}  // namespace

KitchenPrinterConfig KitchenPrinterConfig::fromJson(const Json& json, const QString& prefix, QStringList* problems) {
    const SettingsFieldReader read(json, prefix, problems);
    KitchenPrinterConfig config;
    config.id = read.text("id");
    config.name = read.text("name");
    config.enabled = read.boolean("enabled", true);
    config.transport = read.enumeration("transport", PrinterTransport::tcp, printerTransportByName);
    config.windowsPrinterName = read.text("windowsPrinterName");
    config.host = read.text("host");
    config.port = portFrom(read, "port", kDefaultPort);
    // A valid size other than k58 becomes k80 here without an entry in the problems.
    config.paperSize = read.enumeration("paperSize", PaperSize::k80, paperSizeByName) == PaperSize::k58
                           ? PaperSize::k58
                           : PaperSize::k80;
    config.copies = clampKitchenCopies(read.integer("copies", 1));
    config.description = read.text("description");
    return config;
}

}  // namespace vyk
