#pragma once

#include <QString>

#include "core/pos_settings_enums.h"
#include "domain/json_fwd.h"

#include <QStringList>

namespace vyk {

/// One kitchen printer that dish tickets go to; an element of the device
/// settings' printer list.
struct KitchenPrinterConfig {
    static constexpr int kDefaultPort = 9100;
    static constexpr int kMinCopies = 1;
    static constexpr int kMaxCopies = 4;

    QString id;
    QString name;
    bool enabled = true;
    PrinterTransport transport = PrinterTransport::tcp;
    QString windowsPrinterName;
    QString host;
    int port = kDefaultPort;
    /// Only k58 or k80: a kitchen ticket is always printed on a roll.
    PaperSize paperSize = PaperSize::k80;
    int copies = 1;
    QString description;

    /// The spooler name for a spooler printer; otherwise the host, with
    /// ":port" when the port is not 9100 and the host is set.
    QString address() const;
    /// A network printer with a host, or a spooler printer with a name.
    bool isConfigured() const;

    /// Keys in field order, each the field's name.
    Json toJson() const;
    /// Field by field: a wrong-typed value takes its default and its key (under
    /// `prefix`) goes into `problems`. Copies are clamped to 1..4; any paper but
    /// k58 reads as k80.
    static KitchenPrinterConfig fromJson(const Json& json, const QString& prefix = {}, QStringList* problems = nullptr);

    bool operator==(const KitchenPrinterConfig&) const = default;
};

/// Clamps a stored copy count to 1..4.
int clampKitchenCopies(long long copies);

}  // namespace vyk
