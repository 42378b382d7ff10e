// ReceiptDesignerState::fromContainer: the designer's state over the providers.

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/printing/designed_templates.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/receipt_designer/receipt_designer_state.h"
#include "core/pos_settings_notifier.h"
#include "domain/kept_closure.h"

namespace vyk {

// Leaves loadDefault, sendReceipt, notConfiguredMessage and clock unset, so the constructor fills
// in its fallbacks.
std::unique_ptr<ReceiptDesignerState> ReceiptDesignerState::fromContainer(ProviderContainer& container,
                                                                          ReceiptDesignerHost& host,
                                                                          QObject* parent) {
    // The closures copy this plain pointer, so the container must outlive the state and any task
    // still running.
    ProviderContainer* c = &container;
    Dependencies deps{
        .refreshTemplates = [c]() { return refreshDesignedTemplates(*c); },
        .settings = [c]() { return c->read(posSettingsProvider).document(); },
        .currentSettings = [c]() -> std::optional<PosSettings> {
            // The provider gives a null pointer when it has no value; the settings are copied out,
            // so the caller keeps no pointer into it.
            const PosSettings* value = c->read(posSettingsProvider).value();
            return value ? std::optional(*value) : std::nullopt;
        },
        .saveTemplate = [c](TemplateType type, TemplateBill bill) { return saveDesignedTemplate(*c, type, bill); },
        // Only the paper changes: whatever else changed meanwhile is kept.
        .setPaperSize = keepClosureAlive([c](PaperSize paper) -> QCoro::Task<void> {
            // This closure is itself a coroutine, and its captures live in the closure object, not
            // in the coroutine frame; keepClosureAlive is there so that `c` stays valid across the
            // waits.
            PosSettingsNotifier& notifier = c->read(posSettingsProvider);
            const PosSettings current = co_await notifier.document();
            // An unchanged paper size ends here without an update.
            if (current.paperSize == paper) co_return;
            co_await notifier.update([paper](const PosSettings& settings) {
                PosSettings next = settings;
                next.paperSize = paper;
                return next;
            });
        }),
        .session = [c]() { return c->read(sessionProvider).state(); },
        .params = [c]() { return loadedSystemParams(c->read(systemParamsProvider)); },
    };
    return std::make_unique<ReceiptDesignerState>(std::move(deps), host, parent);
}

}  // namespace vyk
