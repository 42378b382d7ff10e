#pragma once

#include <cstdint>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/catalog/pos_device.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

/// Enrolment of the terminal for its POS token (the number every document
/// code of the terminal carries).
class PosTokenGateway {
public:
    virtual ~PosTokenGateway() = default;

    /// The terminal's token code, above 0. `legacyTokenCode` is sent only when
    /// above 0; `userName` is who enrols (informational).
    virtual QCoro::Task<std::int64_t> registerPos(PosIdentity identity, PosDevice device,
                                                  std::optional<std::int64_t> legacyTokenCode, QString userName) = 0;
    /// The next document code the server would give.
    virtual QCoro::Task<std::optional<QString>> previewInvoiceCode(PosIdentity identity) = 0;
};

}  // namespace vyk
