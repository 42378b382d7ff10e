#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/kitchen_printer_config.h"
#include "core/pos_settings_notifier.h"

namespace vyk {

class AppLocalizations;
struct KitchenPrinterInfo;

/// At most this many kitchen printers on one terminal.
inline constexpr int kMaxKitchenPrinters = 6;

// Edits of the kitchen printer list. Each matches by id, so applied to the
// list as stored at that moment it keeps what changed meanwhile elsewhere.

/// The list with `printer` appended.
QList<KitchenPrinterConfig> withKitchenPrinterAdded(QList<KitchenPrinterConfig> list,
                                                    const KitchenPrinterConfig& printer);
/// Every entry with the printer's id replaced by it; unchanged when none has it.
QList<KitchenPrinterConfig> withKitchenPrinterReplaced(QList<KitchenPrinterConfig> list,
                                                       const KitchenPrinterConfig& printer);
/// Without any entry of that id.
QList<KitchenPrinterConfig> withKitchenPrinterRemoved(QList<KitchenPrinterConfig> list, const QString& id);
/// Every entry of that id with its enabled flag set.
QList<KitchenPrinterConfig> withKitchenPrinterEnabled(QList<KitchenPrinterConfig> list, const QString& id,
                                                      bool enabled);

/// A settings edit that applies `change` to the kitchen printer list as
/// stored when the edit runs (the "legacy" entry when none is stored yet).
PosSettingsNotifier::Edit kitchenListEdit(
    std::function<QList<KitchenPrinterConfig>(QList<KitchenPrinterConfig>)> change);

/// A new network printer on port 9100 with the paper of the last printer
/// (80 mm for an empty list), one copy, enabled; `id` is the current time in
/// microseconds.
KitchenPrinterConfig newKitchenPrinter(const QList<KitchenPrinterConfig>& list, std::int64_t nowMicros);

/// The name, or "Kitchen printer " and the position from 1 when it has none.
QString kitchenPrinterTitle(const AppLocalizations& l, const KitchenPrinterConfig& printer, int index);
/// Address or "Not configured", "USB" or "LAN", the paper, the copies and
/// the description, joined by "   ·   ".
QString kitchenPrinterSubtitle(const AppLocalizations& l, const KitchenPrinterConfig& printer);
/// The delete confirmation's question for a row title.
QString kitchenPrinterDeleteQuestion(const AppLocalizations& l, const QString& title);
/// "IP: " address (or "(not set)") "   ·   " count " products".
QString splitKitchenPrinterSubtitle(const AppLocalizations& l, const KitchenPrinterInfo& printer);

}  // namespace vyk
