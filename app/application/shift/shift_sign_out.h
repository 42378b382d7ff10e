#pragma once

#include <QString>
#include <functional>

namespace vyk {

class ProviderContainer;

/// Leaves the counter: a new empty sale, the signed-in user cleared, then
/// `navigate("/login")` when given.
void signOutAfterShift(ProviderContainer& container, const std::function<void(const QString&)>& navigate);

}  // namespace vyk
