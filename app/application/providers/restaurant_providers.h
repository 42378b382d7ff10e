#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "application/container/stream_cell.h"
#include "core/pos_settings_enums.h"
#include "domain/catalog/area.h"
#include "domain/catalog/dining_table.h"
#include "domain/catalog/product_printer.h"
#include "domain/table_order/open_table_summary.h"
#include "lan/lan_discovery.h"
#include "lan/lan_server.h"

namespace vyk {

class LanProbe;
class RestaurantController;
class RestaurantRepository;
class SettingsRepository;
class TableOrderStore;
class TableOrderWriter;

/// The LAN role of the terminal as the table-order store needs it.
struct LanChoice {
    LanMode mode = LanMode::standalone;
    QString host{};
    bool operator==(const LanChoice&) const = default;
};

/// How a client terminal reaches its serving terminal; the host comes from
/// the device settings.
struct LanClientOptions {
    quint16 port = kLanServerPort;
    std::chrono::milliseconds pollInterval{3000};
    std::chrono::milliseconds connectTimeout{3000};
    std::chrono::milliseconds receiveTimeout{5000};
};

/// One kitchen printer known from the product printer routes.
struct KitchenPrinterInfo {
    QString printerId{};
    QString name{};
    std::optional<QString> address{};
    std::int64_t productCount = 0;
    bool operator==(const KitchenPrinterInfo&) const = default;
};

/// The printers of the active routes, each with its route count, by name.
std::vector<KitchenPrinterInfo> kitchenPrintersOf(const std::vector<ProductPrinter>& routes);

/// Ids of the orders whose seller was picked by hand on this terminal;
/// forgotten when the session scope changes.
class TableSellerPicked : public QObject {
    Q_OBJECT
public:
    const std::set<QString>& state() const { return _state; }
    void add(const QString& orderId);
    void clear();
signals:
    void changed();

private:
    std::set<QString> _state;
};

/// The kitchen printers switched off on this terminal, kept as a JSON array
/// of ids under "kitchen.printers.disabled".
class DisabledKitchenPrintersNotifier : public QObject {
    Q_OBJECT
public:
    static const QString kSettingKey;
    /// Reads the setting; a value that is not a JSON array is held as an error.
    void load(std::shared_ptr<SettingsRepository> settings);
    /// Empty while the stored value is broken.
    const std::set<QString>& state() const { return _state; }
    bool hasError() const { return !_error.isEmpty(); }
    QString errorText() const { return _error; }
    /// Stores the new set first; a failed write throws and keeps the state.
    QCoro::Task<void> setEnabled(QString printerId, bool enabled);
signals:
    void changed();

private:
    std::shared_ptr<SettingsRepository> _settings;
    std::set<QString> _state;
    QString _error;
};

/// The LAN mode and host of the device settings; while they load or failed,
/// the last known pair, else standalone without a host.
extern const Cell<LanChoice> lanChoiceProvider;
/// The table-order store of the LAN role: the serving terminal's over HTTP
/// for a client with a host, else the local one of the session's account and
/// store. Rebuilt only when the pair, the account and store, the database or
/// (for the local store) the upload engine changes.
extern const Cell<std::shared_ptr<TableOrderStore>> tableOrderStoreProvider;
/// The order server's listener and beacon (port 11386, every IPv4
/// interface); tests keep it on loopback with a free port.
extern const Cell<LanServer::Options> lanServerOptionsProvider;
/// The running order server while the mode is server and someone is signed
/// in; stopped when rebuilt or dropped. A failed start is logged.
extern const Cell<std::shared_ptr<LanServer>> lanServerProvider;
/// The client store's port and timings (port 11386); tests point it at a
/// server of theirs on loopback.
extern const Cell<LanClientOptions> lanClientOptionsProvider;
/// Where beacons are heard (port 9056 on every IPv4 interface), how long the
/// set-up dialog's search listens, and which addresses are this machine's.
extern const Cell<LanDiscoveryOptions> lanDiscoveryOptionsProvider;
/// The probe of the LAN set-up dialog and of "Find server": pings on the
/// client's port, listens where the discovery options say.
extern const Cell<std::shared_ptr<const LanProbe>> lanProbeProvider;
/// Created once; reads the store, session, calculator, counter operator and
/// seller picks at each call.
extern const Cell<std::shared_ptr<RestaurantController>> restaurantControllerProvider;
/// The writer of this terminal's table orders: one queue for every write of
/// an order and the marks not stored yet, for the application's lifetime
/// (rebuilt only with the database).
extern const Cell<std::shared_ptr<TableOrderWriter>> tableOrderWriterProvider;
/// Active areas and tables of the session's store, live.
/// The layout repository of the session's location ("" without a session).
extern const Cell<std::shared_ptr<RestaurantRepository>> restaurantRepositoryProvider;
extern const StreamCell<std::vector<Area>> areasProvider;
extern const StreamCell<std::vector<DiningTable>> tablesProvider;
/// Every product-printer route of the store (inactive ones too), live.
extern const StreamCell<std::vector<ProductPrinter>> productPrintersProvider;
/// The live sets of the store's open orders.
extern const StreamCell<std::set<QString>> occupiedTablesProvider;
extern const StreamCell<std::set<QString>> reservedTablesProvider;
extern const StreamCell<std::set<QString>> provisionalPrintedTablesProvider;
extern const StreamCell<std::map<QString, OpenTableSummary>> openTableSummariesProvider;
extern const NotifierCell<TableSellerPicked> tableSellerPickedProvider;
/// The kitchen printers of the routes; empty while the routes load.
extern const Cell<std::vector<KitchenPrinterInfo>> kitchenPrintersProvider;
extern const NotifierCell<DisabledKitchenPrintersNotifier> disabledKitchenPrintersProvider;

}  // namespace vyk
