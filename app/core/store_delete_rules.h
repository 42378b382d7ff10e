#pragma once

#include <QString>

#include "core/password_digest.h"

namespace vyk {

class SettingsRepository;
struct SystemParams;

/// The store's rules for cancelling or reducing orders, with its two
/// passwords kept only as digests. The cached store parameters lack these, so
/// the last rules read from the server are kept under a key of their own per
/// store, for use offline. `known` is false when none were ever kept: the
/// rules then refuse staff rather than let anyone cancel.
struct StoreDeleteRules {
    bool known = true;
    bool sellDeleteOrder = true;
    bool sellDeletePayingInvoice = true;
    bool sellDeletePayingInvoiceRequirePassword = false;
    bool hasSellDeleteOrderAfterOrderKitchen = false;
    bool sellDeleteOrderAfterOrderKitchen = true;
    bool sellDeleteOrderRequirePassword = false;
    PasswordDigest payingInvoicePassword;
    PasswordDigest orderPassword;

    /// The rules of parameters read from the server (passwords hashed here).
    static StoreDeleteRules fromParams(const SystemParams& params);
    /// Nothing kept for this store.
    static StoreDeleteRules unknown();

    bool matchesPayingInvoicePassword(const QString& typed) const { return payingInvoicePassword.matches(typed); }
    bool matchesSellDeleteOrderPassword(const QString& typed) const { return orderPassword.matches(typed); }

    /// "store.delete_rules." followed by the location id.
    static QString settingKey(const QString& locationId);
    /// Keeps the rules of `params` (just read from the server) for the store.
    static void keep(SettingsRepository& settings, const QString& locationId, const SystemParams& params);
    /// The kept rules of the store; `unknown()` when none or unreadable.
    static StoreDeleteRules load(SettingsRepository& settings, const QString& locationId);

    bool operator==(const StoreDeleteRules&) const = default;
};

/// Shown when an order may not be cancelled because the store's rules were
/// never read on this terminal.
QString deleteRulesUnknownText();

}  // namespace vyk
