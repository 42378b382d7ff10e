#pragma once

namespace vyk {

class ProviderContainer;

/// The cart exists and holds lines that signing in again (or installing an
/// update) would lose.
bool cartHoldsUnpaidLines(ProviderContainer& container);

/// Signs out and shows the sign-in page, while the root's router is mounted.
/// Queued uploads stay and are sent after the same account signs in again.
void reloginAfterExpiry(ProviderContainer& container);

}  // namespace vyk
