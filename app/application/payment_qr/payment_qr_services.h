#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/qr/payment_qr_active_settings.h"

namespace vyk {

class PaymentQrGateway;
class ProviderContainer;
struct SaleDocument;

/// Dynamic QR payment is offered: every endpoint group on the current API, a
/// bearer token, and a chosen store (not "0").
extern const Cell<bool> paymentQrEnabledProvider;

/// The store's active QR settings, waited for at most 5 s; none when QR
/// payment is off, the server has none, or it fails or is late (logged: the
/// dialog then shows the static bank QR).
extern const AsyncCell<std::optional<PaymentQrActiveSettings>> activePaymentQrSettingsProvider;
/// How long the settings read is waited for: 5 s (tests shorten it).
extern const Cell<std::chrono::milliseconds> paymentQrSettingsWaitProvider;

/// Whether an empty settings refresh may be tried again: none recorded yet,
/// more than 120 s ago, or after `now` (the clock was set back since).
bool shouldRefreshPaymentQrSettings(const DateTime& now);
/// A settings refresh found none at `now`.
void recordEmptyPaymentQrSettingsRefresh(const DateTime& now);

/// The amount a QR asks for: the document's amount less its deposit, never
/// below zero.
Decimal dueForQr(const SaleDocument& document);

/// Waits for the given time (the real wait unless a test passes its own).
using QrRetryDelay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

/// Binds a paid intent to the saved invoice: up to 3 attempts, 1 s and then
/// 3 s apart; a refusal that cannot change ("not paid", "not found", "ref id
/// required") ends at once. True when claimed, also when the store answers
/// that the intent is already claimed (a claim repeated after a restart whose
/// first reply was lost); failures are logged.
QCoro::Task<bool> claimWithRetry(std::shared_ptr<PaymentQrGateway> gateway, QString intentId, QString invoiceId,
                                 QrRetryDelay delay = {});

/// Claims the intent the document was paid with, once: the document's paid
/// intent is cleared first, so a second call does nothing. Never fails.
QCoro::Task<void> claimPaymentQrIfAny(ProviderContainer& container, SaleDocument& document, QrRetryDelay delay = {});

}  // namespace vyk
