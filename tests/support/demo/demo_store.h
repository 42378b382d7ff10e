#pragma once

// The demo store: a believable minimart and restaurant served by the fake web
// service, for the gateways' end-to-end tests and for running the
// application against something (the vyk_demo_store program).
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "domain/json_fwd.h"

namespace vyk::test {

class FakeWebService;
struct FakeReply;
struct RecordedRequest;

namespace demo {
class DemoDocuments;
class DemoOlderDocuments;
}  // namespace demo

/// Standing handlers for every route of the current API's sign-in, document
/// and master-data gateways over in-memory state seeded from JSON. Replies a
/// test queues on the service still come first, so fault tests script over it.
/// Access tokens expire (401 "token_expired") and are renewed at "auth/refresh".
class DemoStore : public QObject {
public:
    /// The sign-in the seed offers.
    struct SignIn {
        QString domain;
        QString userName;
        QString password;
    };
    /// The seed's two stores: a minimart and a restaurant.
    static inline const QString kMinimartId = QStringLiteral("2024120500010000001");
    static inline const QString kRestaurantId = QStringLiteral("2024120500010000002");

    DemoStore(FakeWebService& service, const Json& seed, QObject* parent = nullptr);
    ~DemoStore() override;

    /// The seed built into the program.
    static Json builtInSeed();
    /// A seed file; nothing when it cannot be read or is not a JSON object.
    static std::optional<Json> readSeed(const QString& path);

    /// The current API's base address ("http://127.0.0.1:<port>/api/").
    QString baseUrl() const;
    /// The support-chat service ("http://127.0.0.1:<port>/chat"): agents
    /// available, and a page for each chat.
    QString supportChatBaseUrl() const;
    /// The legacy XML service ("…/ZaReva/rest/dravel/") and the intermediate
    /// JSON service ("…/modern/"), with the same sign-ins.
    QString legacyBaseUrl() const;
    QString modernBaseUrl() const;
    /// Orders and invoices of those two services.
    const demo::DemoOlderDocuments& olderDocuments() const;
    SignIn signIn() const;
    /// Every token handed out so far answers "token_expired" from now on.
    void expireTokens();
    /// Every token handed out so far is forgotten: requests answer
    /// "unauthorized" and a refresh is refused, as after a revoked sign-in.
    void revokeTokens();
    int tokenRefreshes() const { return _refreshes; }
    /// How long a new token lives (30 minutes unless changed).
    void setTokenLifetimeSeconds(int seconds) { _tokenLifetime = seconds; }

    const std::vector<Json>& invoices() const;
    const std::vector<Json>& orders() const;
    /// The store's catalogue as it stands: the seed with every write applied.
    const Json& data() const { return *_seed; }
    /// A customer's debt as the balance lookup answers it ("0" for none).
    QString customerDebt(const QString& customerId) const;

    /// A bearer token in the signed three-part form a hand-off file carries,
    /// for the seed's user at `user`, living `lifetimeSeconds`.
    QString issueHandOffToken(int user, qint64 lifetimeSeconds = 30 * 60);

    /// Marks a payment intent paid, as the bank's notice would.
    bool payIntent(const QString& intentId);
    /// Intents are paid by themselves this long after they are opened; 0: never.
    void setAutoPayDelayMs(int ms) { _autoPayMs = ms; }
    /// The payment intents opened so far, by id, as the store holds them.
    const QHash<QString, Json>& intents() const { return _intents; }
    /// The claims the store accepted, per intent id: the sale each named.
    const QHash<QString, QStringList>& intentClaims() const { return _intentClaims; }
    /// While on, a claim for an intent the store has already bound is refused
    /// with 409 "payment_qr_intent_already_claimed" instead of accepted again.
    void setRefuseRepeatedClaims(bool refuse) { _refuseRepeatedClaims = refuse; }
    /// Told one line for every invoice the store accepts (its code, id,
    /// amount and number of lines), for the store's log.
    void setInvoiceLog(std::function<void(const QString& line)> log);
    /// The line an accepted invoice is logged with.
    static QString invoiceLogLine(const Json& invoice);

    /// Publishes a release for Windows: `build`, installable from `minBuild`
    /// on (a required update when the running build is below it). Its manifest
    /// and a small installer are served over TLS by a host of their own on
    /// 127.0.0.1 with the test certificate, and "pos/update-manifest-url"
    /// names that https address; a client reads it only when it trusts
    /// FakeWebService::testCertificate(). The update path stays https-only.
    void setRelease(qint64 build, qint64 minBuild, const QString& notes = QString());
    /// The manifest's https address; empty before setRelease.
    QString releaseManifestUrl() const;
    /// The installer's bytes, for a test that checks a download.
    static QByteArray releaseInstaller();

    /// Sets a store parameter of one location, as the back office would:
    /// terminals see it at their next pull.
    void setParam(const QString& locationId, const QString& name, const QString& value);

    /// Points every kitchen route of one printer at `address`.
    void setRouteAddress(const QString& printerId, const QString& address);

    /// While on, every new or changed invoice is refused as by a busy server
    /// (503 "error_server_busy") and nothing is stored.
    void setRefuseInvoices(bool refuse) { _refuseInvoices = refuse; }
    /// A busy hour: invoices and orders sent from now on wait unanswered
    /// until the terminal, with one waiting, next checks that the store is
    /// reachable; the store then takes them (and answers them) after
    /// answering that check.
    /// A statistics dialog opened meanwhile counts them waiting, and its
    /// Refresh, after the dialog's own check, counts them sent.
    void holdDocumentsUntilNextCheck() { _holdDocuments = true; }

    /// The offline counter reports taken: report id → its event count (a
    /// report sent again under the same id is counted once).
    const QHash<QString, int>& counterReports() const { return _counterReports; }

    /// A picture uploaded for a product: its version ("2" after the first
    /// upload, counting up) and its bytes; it replaces the seed's picture.
    struct UploadedPicture {
        int version = 1;
        QByteArray bytes;
    };
    std::optional<UploadedPicture> uploadedPicture(const QString& productId) const {
        const auto found = _pictures.constFind(productId);
        if (found == _pictures.constEnd()) return std::nullopt;
        return *found;
    }

private:
    struct Token {
        int user = -1;
        qint64 expiresAtMs = 0;
    };

    FakeReply handle(const RecordedRequest& request);
    std::optional<FakeReply> authRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> catalogRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> customerRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> storeRoutes(const RecordedRequest& request, const QStringList& segments);
    // The writes and services beside the master data (demo_store_writes.cpp).
    std::optional<FakeReply> pageRoutes(const RecordedRequest& request);
    std::optional<FakeReply> layoutRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> serviceRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> paymentRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> productWriteRoutes(const RecordedRequest& request, const QStringList& segments);
    // The counter lock and "auth/my-permissions" (demo_store_counter.cpp).
    std::optional<FakeReply> counterRoutes(const RecordedRequest& request, const QStringList& segments);
    // The intermediate JSON service under "/modern/" (demo_store_modern.cpp).
    std::optional<FakeReply> modernRoutes(const RecordedRequest& request);
    /// A counter staff entry as the operator the server names.
    Json counterPerson(const Json& entry) const;
    /// The unit, category or manufacturer list a reference path names.
    Json* referenceList(const QString& path, const char** idKey, const char** nameKey);
    /// The signed-in user of the request's bearer token, or the 401 to send.
    std::optional<FakeReply> checkBearer(const RecordedRequest& request, int* user);
    QString issueToken(int user);
    // The legacy and intermediate services (demo_store_older_services.cpp):
    // each tries its groups' handlers in turn.
    std::optional<FakeReply> legacyService(const RecordedRequest& request);
    std::optional<FakeReply> modernService(const RecordedRequest& request);
    /// The 401 to send unless the request carries a seed user's Basic credentials.
    std::optional<FakeReply> checkLegacyBasic(const RecordedRequest& request) const;
    /// The segments after "pos/accounts/<account>/locations/<location>" of the
    /// seed's account and one of its locations; none for any other path.
    std::optional<QStringList> storeScoped(const QStringList& segments) const;
    // The legacy sign-in, master data, catalog extras and maintenance
    // (demo_store_legacy_master.cpp); the sign-in and ping need no Basic.
    std::optional<FakeReply> legacySignInRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> legacyMasterRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> legacyMaintenanceRoutes(const RecordedRequest& request, const QString& locationId,
                                                     const QStringList& what);
    // Orders and invoices (demo_store_legacy_documents.cpp, demo_store_modern_documents.cpp).
    std::optional<FakeReply> legacyDocumentRoutes(const RecordedRequest& request, const QStringList& segments);
    std::optional<FakeReply> modernDocumentRoutes(const RecordedRequest& request, const QStringList& segments);
    QString nextId();
    std::optional<FakeReply> releaseRoutes(const QString& path);

    FakeWebService& _service;
    std::unique_ptr<FakeWebService> _releaseHost;  // TLS, once a release is published
    std::unique_ptr<Json> _seed;
    std::unique_ptr<demo::DemoDocuments> _documents;
    std::unique_ptr<demo::DemoOlderDocuments> _older;
    QHash<QString, Token> _tokens;
    QHash<QString, int> _posTokens;    // serial → token number
    QHash<QString, bool> _openShifts;  // location → a shift is open
    QHash<QString, Json> _intents;     // intent id → intent
    QHash<QString, QStringList> _intentClaims;  // intent id → the sale of each claim accepted
    std::vector<Json> _templates;
    QHash<QString, int> _counterFailures;  // serial → wrong PINs in a row
    QHash<QString, qint64> _counterLocks;  // serial → locked until (ms)
    QHash<QString, UploadedPicture> _pictures;  // product id → uploaded picture
    QHash<QString, int> _counterReports;   // offline report id → events taken
    int _autoPayMs = 0;
    bool _refuseRepeatedClaims = false;
    bool _refuseInvoices = false;
    bool _holdDocuments = false;
    int _documentsHeld = 0;
    int _tokenLifetime = 30 * 60;
    int _refreshes = 0;
    qint64 _ids = 0;
};

}  // namespace vyk::test
