// Every gateway interface is a self-contained header declaring an abstract class.
#include "domain/gateway/app_update_gateway.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/gateway/back_office_gateway.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/gateway/customer_field_values_gateway.h"
#include "domain/gateway/customer_upload_gateway.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/invoice_rules_gateway.h"
#include "domain/gateway/maintenance_gateway.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/gateway/payment_qr_gateway.h"
#include "domain/gateway/pos_session_gateway.h"
#include "domain/gateway/pos_token_gateway.h"
#include "domain/gateway/product_image_gateway.h"
#include "domain/gateway/product_write_gateway.h"
#include "domain/gateway/support_chat_gateway.h"
#include "domain/gateway/util_gateway.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <type_traits>

#include "domain/errors/support_chat_unavailable.h"
#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

// Checked at compile time, so a gateway that loses its last pure virtual method, or is only
// forward declared by its header, stops the build before a test runs. A new interface has to be
// added to this chain by hand.
static_assert(std::is_abstract_v<vyk::AuthGateway> && std::is_abstract_v<vyk::MasterDataGateway> &&
              std::is_abstract_v<vyk::CatalogExtrasGateway> && std::is_abstract_v<vyk::InvoiceGateway> &&
              std::is_abstract_v<vyk::OrderGateway> && std::is_abstract_v<vyk::PosTokenGateway> &&
              std::is_abstract_v<vyk::PosSessionGateway> && std::is_abstract_v<vyk::UtilGateway> &&
              std::is_abstract_v<vyk::BackOfficeGateway> && std::is_abstract_v<vyk::MaintenanceGateway> &&
              std::is_abstract_v<vyk::AppUpdateGateway> && std::is_abstract_v<vyk::CustomerUploadGateway> &&
              std::is_abstract_v<vyk::PaymentQrGateway> && std::is_abstract_v<vyk::ProductWriteGateway> &&
              std::is_abstract_v<vyk::SupportChatGateway> && std::is_abstract_v<vyk::InvoiceRulesGateway> &&
              std::is_abstract_v<vyk::CustomerFieldValuesGateway> && std::is_abstract_v<vyk::ProductImageGateway>);
// Deleting an implementation through a base pointer is defined only when the base destructor is
// virtual; this pins that for MasterDataGateway.
static_assert(std::has_virtual_destructor_v<vyk::MasterDataGateway>);

/// A back end without server sessions: no call, plain success.
class NoSessionGateway : public vyk::PosSessionGateway {
public:
    // The parameters stay unnamed because the answer does not depend on them: an empty PosIdentity
    // succeeds like a filled one.
    QCoro::Task<vyk::SaveResult> startSession(vyk::PosIdentity, QString) override {
        co_return vyk::SaveResult::success();
    }
    QCoro::Task<vyk::SaveResult> finishSession(vyk::PosIdentity, QString) override {
        co_return vyk::SaveResult::success();
    }
};

// Stands for a chat service that is out of reach: the availability query answers false, while
// asking for a token raises an error instead of returning an empty ticket.
class OfflineChat : public vyk::SupportChatGateway {
public:
    QCoro::Task<bool> isAvailable(QString) override { co_return false; }
    QCoro::Task<vyk::SupportChatTicket> issueToken(QString, QString) override {
        // Thrown inside a coroutine, the error is stored in the task and comes out where the task
        // is awaited, not where issueToken is called.
        throw vyk::SupportChatUnavailable(u"network"_s);
        // Never reached, yet needed: a co_return in the body is what makes this function a
        // coroutine. Without it the throw would leave the call itself.
        co_return vyk::SupportChatTicket{};
    }
};

/// The reason of the SupportChatUnavailable that issueToken raises, caught
/// inside a coroutine as callers catch it.
QCoro::Task<QString> refusalOf(vyk::SupportChatGateway& support) {
    try {
        // The ticket is dropped, since only the refusal matters here. The await stands inside the
        // try block because that is where the stored exception is rethrown.
        co_await support.issueToken(u"POS-1"_s, u"L1"_s);
    } catch (const vyk::SupportChatUnavailable& error) {
        co_return error.reason();
    }
    // Reached only when a ticket was issued, so a chat that does not refuse gives no reason and
    // the comparison with "network" fails.
    co_return QString();
}

// Calls go through base class references, so virtual dispatch is exercised together with awaiting.
// waitFor blocks until the task finishes and hands back its value, which lets a plain test body
// drive coroutines.
TEST(GatewayInterfaces, ImplementationsAreAwaitedThroughTheInterface) {
    NoSessionGateway sessions;
    vyk::PosSessionGateway& gateway = sessions;
    const vyk::SaveResult result = QCoro::waitFor(gateway.startSession(vyk::PosIdentity{}, u"0"_s));
    EXPECT_TRUE(result.ok);

    OfflineChat chat;
    EXPECT_FALSE(QCoro::waitFor(static_cast<vyk::SupportChatGateway&>(chat).isAvailable(u"key"_s)));
    EXPECT_EQ(QCoro::waitFor(refusalOf(chat)), u"network"_s);
}

}  // namespace
