#pragma once

#include "core/template_bill.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class ProviderContainer;
struct ShellNeighbours;

/// Pulls the store's designed receipt templates into the device settings,
/// tagged with the store. The store is taken before the request: when the
/// session is at another store by the time the answer comes, nothing is
/// stored. A failed pull keeps the templates of the same store for offline
/// printing and clears those of another store. Templates that are not well
/// formed (cut-off XML, a document type declaration, above 1 MiB) are skipped
/// one by one. True when the store's templates were stored.
QCoro::Task<bool> refreshDesignedTemplates(ProviderContainer& container);

/// Sends one edited template to the server and keeps it, with the server's
/// id, in the device settings, switching printing with designed templates on
/// for its kind. Fails with the gateway's error or "no session"; then, or
/// when the session moved to another store meanwhile, no setting changes.
QCoro::Task<void> saveDesignedTemplate(ProviderContainer& container, TemplateType type, TemplateBill bill);

/// Puts the background pull into the shell's hooks.
void installDesignedTemplateHooks(ShellNeighbours& hooks, ProviderContainer& container);

/// Starts a pull without waiting for it; a failure is logged with `failureText`.
void startDesignedTemplatesRefresh(ProviderContainer& container, const QString& failureText);

}  // namespace vyk
