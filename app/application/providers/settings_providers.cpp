/*
 * Builds the device settings notifier over the local database and derives the interface locale
 * from it.
 */
#include "application/providers/settings_providers.h"

#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "core/settings_locale.h"
#include "data/local/pos_database.h"

namespace vyk {

const NotifierCell<PosSettingsNotifier> posSettingsProvider(
    "posSettingsProvider",
    [](const Ref& ref) {
        ProviderContainer* container = &ref.container();
        // Looks the database up at each call instead of capturing it, so a load after a change
        // reaches the new one.
        auto database = [container]() -> QCoro::Task<db::PosDatabase*> {
            co_return container->read(databaseProvider).get();
        };
        return std::make_unique<PosSettingsNotifier>(database, &ref.read(apiConfigProvider));
    },
    [](PosSettingsNotifier& settings, const Ref& ref) {
        // This watch is what brings a changed database to the reload below.
        ref.watch(databaseProvider);
        settings.reload();
    });

const Cell<QLocale> localeProvider("localeProvider",
                                   [](const Ref& ref) { return applySettingsLocale(ref.watch(posSettingsProvider)); });

}  // namespace vyk
