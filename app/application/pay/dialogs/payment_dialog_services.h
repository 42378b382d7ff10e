#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "core/member_points_book.h"
#include "domain/params/system_params.h"

namespace vyk {

class ProviderContainer;

/// What the payment dialog reads of the application when it opens: the store
/// parameters (defaults when none loaded), the session's "fnb" group and
/// account, the stored walk-in customer and the member points book.
struct PaymentDialogServices {
    SystemParams params{};
    bool hasFnb = false;
    bool hasAccount = false;  ///< a session with an account id: member points can load
    QString walkInCustomerId{};
    /// The member's points before this document; empty when there is no book.
    std::function<QCoro::Task<MemberPoints>(QString customerId, QString documentId)> memberPoints{};

    static PaymentDialogServices fromContainer(ProviderContainer& container);
};

}  // namespace vyk
