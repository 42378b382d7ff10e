#pragma once

#include <optional>

#include <QMetaType>
#include <QString>

namespace vyk {

/// An "Invoice" row was accepted and the server gave the invoice its id.
struct InvoiceCodeAdopted {
    QString entityId;
    QString remoteId;
    std::optional<QString> code;  ///< the server's code; may be absent or empty
    bool operator==(const InvoiceCodeAdopted&) const = default;
};

/// An "Order" row was accepted with a server id while its stored document is
/// still an order.
struct OrderCodeAdopted {
    QString entityId;
    QString remoteId;
    std::optional<QString> code;
    bool operator==(const OrderCodeAdopted&) const = default;
};

/// A queued row failed in a way the user should hear of.
struct SyncRejected {
    QString syncType;
    QString entityId;
    std::optional<QString> orderCode;  ///< the payload's "orderCode"
    QString message;                   ///< the reason stored on the row
    bool operator==(const SyncRejected&) const = default;
};

/// What the server said about a new invoice: both absent means no verdict yet.
struct ServerInvoiceOutcome {
    std::optional<InvoiceCodeAdopted> adopted;
    std::optional<QString> failure;
};

}  // namespace vyk

Q_DECLARE_METATYPE(vyk::InvoiceCodeAdopted)
Q_DECLARE_METATYPE(vyk::OrderCodeAdopted)
Q_DECLARE_METATYPE(vyk::SyncRejected)
