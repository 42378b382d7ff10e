#pragma once

#include <QString>
#include <functional>

#include "core/permissions.h"

namespace vyk {

class AppLocalizations;
class GuardHost;
class ProviderContainer;

// The guards screens call before an action. Each reads its providers once,
// answers whether the action may go on, and explains a refusal in a snack bar
// only while the calling screen is still shown. None throws for a refusal.

/// A keyed permission follows the counter set while there is one (with the
/// counter's own message); otherwise `canProvider`, with the caller's text.
bool ensurePermission(GuardHost& host, ProviderContainer& container, Permission permission, const QString& refusal);
/// Not limited at all without a counter set.
bool ensureCounterAction(GuardHost& host, ProviderContainer& container, const QString& key);
bool ensureCanEditPrice(GuardHost& host, ProviderContainer& container);
bool ensureCanApplyReduction(GuardHost& host, ProviderContainer& container,
                             const std::function<QString(const AppLocalizations&)>& refusal);

/// The refusal texts of the invoice and the line discount.
QString deniedInvoiceReduction(const AppLocalizations& l10n);
QString deniedLineReduction(const AppLocalizations& l10n);

}  // namespace vyk
