// The application library's one exported entry point (see vyk_app_abi.h).
#include <exception>

#include "domain/log.h"
#include "hardware/runner_channel.h"
#include "ui/app_root.h"
#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "vyk_app_abi.h"

extern "C" VYK_APP_EXPORT void* vyk_app_create_root(int argc, const char* const* argv, VykMessenger* messenger) {
    try {
        // The method channels to the runner; null when started without one.
        vyk::setRunnerMessenger(messenger);
        // The sale screens pay through the dialogs of this library.
        vyk::installWidgetSaleCompletion();
        // Their menus open the support, version, statistics, sync and back-office dialogs.
        vyk::installSaleScreenNeighbourDialogs();
        QStringList arguments;
        for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
        return new vyk::AppRoot(arguments);
    } catch (const std::exception& error) {
        vyk::log::error(QStringLiteral("app"), QStringLiteral("start-up failed"), QString::fromUtf8(error.what()));
        return nullptr;
    }
}
