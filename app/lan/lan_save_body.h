#pragma once

// The body of a table order's save between terminals: {"order": …,
// "finalized": …}, the order in the dto's encoded form, and for a payment
// the id its writer drew for it ("attemptId", which older peers ignore).
#include <exception>
#include <optional>

#include <QByteArray>

#include "domain/sale/sale_document.h"

namespace vyk {

/// The body of a save, read ahead of its turn: the order and how it is to be
/// stored, or what made the body unreadable (raised again when the request
/// is answered, so it is answered as though read then).
struct LanSaveBody {
    SaleDocument order;
    bool finalized = false;
    /// The writer's id of this payment, kept across its repeats; empty when
    /// the body names none (an open save, or an older terminal).
    QString attemptId;
    /// The order writes back to exactly the text it was read from, so what
    /// its stored text reads back as is known without reading that again.
    bool readsBackSame = false;
    std::exception_ptr unreadable;
};

/// The body a terminal of this system sends to save `order`; `attemptId`
/// only when it is not empty.
QByteArray lanSaveBodyText(const SaleDocument& order, bool finalized, const QString& attemptId = {});

/// A body in exactly the form lanSaveBodyText writes (white space between
/// tokens aside), read straight from the text without a JSON tree; nothing
/// for a body in any other form, which is read through the tree instead.
/// A body it reads is one the tree reading takes too, to the same order:
/// the cursor checks the strings' UTF-8 and all else is ASCII.
std::optional<LanSaveBody> readEncodedLanSaveBody(const QByteArray& body);

}  // namespace vyk
