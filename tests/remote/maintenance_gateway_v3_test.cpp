#include "data/remote/v3/maintenance_gateway_v3.h"

#include "data/remote/path_segment.h"
#include "data/remote/v3/util_gateway_v3.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/maintenance_exception.h"
#include "l10n/app_localizations.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

/// A ping that answers what the test says.
class FixedPing : public UtilGateway {
public:
    explicit FixedPing(bool online) : _online(online) {}
    QCoro::Task<bool> ping() override { co_return _online; }

private:
    bool _online;
};

class MaintenanceGatewayV3Test : public test::V3GatewayTest {
protected:
    MaintenanceGatewayV3 gateway(const AppLocalizations& texts, bool online = true) {
        return MaintenanceGatewayV3(client, std::make_shared<FixedPing>(online), nullptr, texts);
    }
    template <typename T>
    QString failure(test::Awaited<T> result) {
        const auto error = result.template errorAs<MaintenanceException>();
        EXPECT_TRUE(error);
        return error ? error->message() : QString();
    }
    QCoro::Task<bool> deletedTable(MaintenanceGatewayV3& g) {
        co_await g.deleteTable(identity(), QStringLiteral("T1"));
        co_return true;
    }
    std::shared_ptr<HttpClient> closedClient() {
        QString closed;
        {
            test::FakeWebService gone;
            closed = gone.url();
        }
        HttpClientOptions options;
        options.baseUrl = closed;
        return HttpClient::create(options);
    }
    QCoro::Task<bool> deleted(MaintenanceGatewayV3& g, QString areaId) {
        co_await g.deleteArea(identity(), areaId);
        co_return true;
    }

    AppLocalizationsEn en;
    AppLocalizationsFr fr;
    AppLocalizationsVi vi;
};

TEST_F(MaintenanceGatewayV3Test, SavesReturnTheServersIdOrTheCallers) {
    auto g = gateway(en);
    service.enqueue("POST", "/api/area", FakeReply::json(j(R"({"success":true,"data":{"area_id":"A9"}})")));
    EXPECT_EQ(*awaitTask(g.saveArea(identity(), QStringLiteral("Sân"), QStringLiteral("u"), {})).value,
              QStringLiteral("A9"));
    EXPECT_EQ(service.requests().last().json(), j(R"({"locationId":"7","area_name":"Sân","position":0})"));

    service.enqueue("PUT", "/api/area/A9", FakeReply::json(j(R"({"success":true,"data":{}})")));
    EXPECT_EQ(
        *awaitTask(g.saveArea(identity(), QStringLiteral("Sân 2"), {}, AreaSaveOptions{.areaId = QStringLiteral("A9")}))
             .value,
        QStringLiteral("A9"));
    EXPECT_EQ(service.requests().last().json(), j(R"({"locationId":"7","area_name":"Sân 2"})"));

    service.enqueue("POST", "/api/area", FakeReply::json(j(R"({"success":true,"data":null})")));
    EXPECT_EQ(failure(awaitTask(g.saveArea(identity(), QStringLiteral("X"), {}, {}))),
              QStringLiteral("The server refused to save area_id (code: empty)."));

    service.enqueue("PUT", "/api/table/T1", FakeReply::json(j(R"({"success":true,"data":{"table_id":"T1"}})")));
    awaitTask(g.saveTable(identity(), QStringLiteral("A9"), 4, QStringLiteral("Bàn 1"), {},
                          TableSaveOptions{.tableId = QStringLiteral("T1")}));
    EXPECT_EQ(service.requests().last().json(), j(R"({"locationId":"7","table_name":"Bàn 1","capacity":4})"));
}

TEST_F(MaintenanceGatewayV3Test, MessagesInThreeLanguages) {
    const struct {
        const char* method;
        const char* path;
        FakeReply reply;
        bool isDelete;
        const char* en;
        const char* fr;
        const char* vi;
    } cases[] = {
        {"POST", "/api/table", FakeReply::json(j(R"({"message":"x"})"), 403), false,
         "You are not allowed to edit the table layout — only the owner or the store manager can.",
         "Vous n'êtes pas autorisé à modifier la disposition des tables — seul le propriétaire ou le gérant du "
         "magasin le peut.",
         "Bạn không có quyền sửa sơ đồ bàn — chỉ chủ hoặc quản lý cửa hàng làm được."},
        {"POST", "/api/table", FakeReply::json(j(R"({"success":false,"message":"error_table_name_exists"})")), false,
         "The name 'Bàn 1' already exists. Please choose another name.",
         "Le nom 'Bàn 1' existe déjà. S'il vous plaît choisir un autre nom.",
         "Tên 'Bàn 1' đã tồn tại. Vui lòng chọn tên khác."},
        {"POST", "/api/table", FakeReply::json(j(R"({"message":"error_locked"})"), 500), false,
         "The server refused to save table (code: error_locked).",
         "Le serveur a refusé l’enregistrement (table, code: error_locked).",
         "Máy chủ từ chối lưu bàn (mã: error_locked)."},
        {"DELETE", "/api/table/T1", FakeReply::json(j(R"({"success":false,"message":"error_locked"})")), true,
         "The server refused to delete table (code: error_locked).",
         "Le serveur a refusé de supprimer table (code : error_locked).",
         "Máy chủ từ chối xóa bàn (mã: error_locked)."},
        {"DELETE", "/api/table/T1", FakeReply::json(j(R"({"success":false})")), true,
         "Could not delete table (HTTP 200).", "Échec de la suppression (table, HTTP 200).",
         "Xóa bàn thất bại (HTTP 200)."},
        {"POST", "/api/table", FakeReply::drop(), false, "Connection lost while saving table.",
         "Connexion perdue lors de l’enregistrement (table).", "Mất kết nối khi lưu bàn."},
    };
    for (const auto& c : cases) {
        for (const auto& [texts, expected] :
             {std::pair<const AppLocalizations*, const char*>{&en, c.en}, {&fr, c.fr}, {&vi, c.vi}}) {
            // A dropped connection is a client on a port nobody listens on.
            const bool unreachable = c.reply.action == FakeReply::Action::drop;
            auto g = unreachable
                         ? MaintenanceGatewayV3(closedClient(), std::make_shared<FixedPing>(true), nullptr, *texts)
                         : gateway(*texts);
            if (!unreachable) service.enqueue(c.method, c.path, c.reply);
            const QString message = c.isDelete ? failure(awaitTask(deletedTable(g)))
                                               : failure(awaitTask(g.saveTable(identity(), QStringLiteral("A9"), 4,
                                                                               QStringLiteral("Bàn 1"), {}, {})));
            EXPECT_EQ(message, QString::fromUtf8(expected)) << c.path << " " << expected;
        }
    }
}

TEST_F(MaintenanceGatewayV3Test, OfflineSendsNothingAndTemplatesHaveTheirOwnPermissionText) {
    auto offline = gateway(fr, false);
    EXPECT_EQ(failure(awaitTask(offline.saveArea(identity(), QStringLiteral("X"), {}, {}))),
              QStringLiteral("Cet appareil est hors ligne — une connexion réseau est nécessaire pour enregistrer les "
                             "modifications."));
    EXPECT_TRUE(failure(awaitTask(deleted(offline, QStringLiteral("A1")))).contains(QStringLiteral("hors ligne")));
    EXPECT_TRUE(service.requests().isEmpty());

    auto g = gateway(en);
    service.enqueue("POST", "/api/invoice-template", FakeReply::json(j("{}"), 403));
    EXPECT_EQ(failure(awaitTask(g.saveInvoiceTemplate(identity(), QStringLiteral("<t/>"), QStringLiteral("T5"),
                                                      QStringLiteral("Mẫu"), QStringLiteral("1"), {}))),
              QStringLiteral("You are not allowed to edit the invoice template — only the owner or the store "
                             "manager can."));
    service.enqueue("POST", "/api/invoice-template", FakeReply::json(j(R"({"success":true})")));
    EXPECT_EQ(*awaitTask(g.saveInvoiceTemplate(identity(), QStringLiteral("<t/>"), QStringLiteral("T5"),
                                               QStringLiteral("Mẫu"), QStringLiteral("1"), {}))
                   .value,
              QStringLiteral("T5"));

    service.enqueue("GET", "/api/invoice-template",
                    FakeReply::json(j(R"({"data":[{"template_id":1,"template_type":"1","template":"<t/>"},7]})")));
    const auto templates = awaitTask(g.getInvoiceTemplates(identity())).value;
    ASSERT_EQ(templates->size(), 1u);
    EXPECT_EQ(templates->front().templateId, QStringLiteral("1"));

    // An id that cannot be one path segment sends nothing.
    service.clearRequests();
    EXPECT_TRUE(awaitTask(deleted(g, QStringLiteral(".."))).errorAs<UnsafePathSegment>());
    EXPECT_TRUE(service.requests().isEmpty());
}

}  // namespace
}  // namespace vyk
