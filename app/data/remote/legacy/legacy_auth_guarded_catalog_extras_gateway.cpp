/*
 * Puts two checks in front of another catalogue gateway: the address must be fit to carry a
 * password, and the client must sign in with one. Each operation runs them first and then awaits
 * the inner gateway with the same arguments. The checks are callbacks asked afresh on each call,
 * so a changed sign-in takes effect without rebuilding this object.
 */
#include "data/remote/legacy/legacy_auth_guarded_catalog_extras_gateway.h"

#include "data/remote/password_origin.h"
#include "domain/errors/legacy_auth_required_exception.h"

namespace vyk {

LegacyAuthGuardedCatalogExtrasGateway::LegacyAuthGuardedCatalogExtrasGateway(
    std::shared_ptr<CatalogExtrasGateway> inner, LegacyCredentialsCheck check, LegacyOriginCheck safeOrigin)
    : _inner(std::move(inner)), _check(std::move(check)), _safeOrigin(std::move(safeOrigin)) {}

void LegacyAuthGuardedCatalogExtrasGateway::requireCredentials() const {
    // An address in the clear would expose the password: say so rather than
    // asking for a sign-in that could not help.
    if (_safeOrigin && !_safeOrigin()) throw LegacyAuthRequiredException(httpsLegacyAddressText());
    // An empty `_check` refuses, whereas an empty `_safeOrigin` above merely skips its check.
    if (!_check || !_check()) throw LegacyAuthRequiredException(legacyPasswordSignInText());
}

QCoro::Task<std::vector<ProductUnitProduct>> LegacyAuthGuardedCatalogExtrasGateway::getProductUnits(
    PosIdentity identity, QString productId) {
    // Runs inside the coroutine, so a refusal reaches the caller when the task is awaited, not
    // from the bare call.
    requireCredentials();
    // This copy keeps the inner gateway alive until its task ends, even if the wrapper is released
    // meanwhile.
    auto inner = _inner;
    co_return co_await inner->getProductUnits(identity, productId);
}

QCoro::Task<std::optional<Decimal>> LegacyAuthGuardedCatalogExtrasGateway::getProductBalance(PosIdentity identity,
                                                                                             QString storeId,
                                                                                             QString productId) {
    requireCredentials();
    auto inner = _inner;
    co_return co_await inner->getProductBalance(identity, storeId, productId);
}

QCoro::Task<SystemParams> LegacyAuthGuardedCatalogExtrasGateway::getSystemParams(PosIdentity identity) {
    requireCredentials();
    auto inner = _inner;
    co_return co_await inner->getSystemParams(identity);
}

QCoro::Task<std::vector<StaffUser>> LegacyAuthGuardedCatalogExtrasGateway::getUsers(QString accountId) {
    requireCredentials();
    auto inner = _inner;
    co_return co_await inner->getUsers(accountId);
}

}  // namespace vyk
