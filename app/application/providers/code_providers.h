#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "application/container/family.h"
#include "core/pos_registrar.h"
#include "core/transaction_code_generator.h"

namespace vyk {

struct SaleDocument;

/// Enrols the terminal; enabled only while the auth group uses the current API.
extern const Cell<std::shared_ptr<PosRegistrar>> posRegistrarProvider;
/// The terminal's POS token: the stored one, else a new enrolment, else 1.
extern const AsyncCell<std::int64_t> posTokenProvider;
/// The next invoice code for a document: the server's preview (waited for at
/// most 4 s, made unique locally), else the local counter's. Goes with its
/// last watcher.
extern const Family<QString, AsyncCell<InvoiceCodePreview>> nextInvoiceCodePreviewProvider;

/// A generator over the container's database with the current POS token.
QCoro::Task<TransactionCodeGenerator> codeGeneratorOf(ProviderContainer& container);

/// Gives a document without a code the POS token and the next order code.
QCoro::Task<> assignOrderCode(ProviderContainer& container, SaleDocument& document);
/// Gives a document without a code the POS token and an invoice code: the
/// server's preview when one for this document is at hand and still free,
/// else the next local code that no other document bears.
QCoro::Task<> assignInvoiceCode(ProviderContainer& container, SaleDocument& document);

/// Enrols the terminal at store selection (waiting at most 10 s) for the
/// session's store, or for `chosenLocationId` while that store is being
/// entered. A token that arrives later is stored only while the session keeps
/// the account and store it was asked for; its readers are then told.
QCoro::Task<PosRegistrationResult> enrolForStore(ProviderContainer& container,
                                                 std::optional<QString> chosenLocationId = std::nullopt);

}  // namespace vyk
