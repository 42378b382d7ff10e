/*
 * Checks how designed print templates travel between the store's server and the device settings. A
 * pull or a save goes through the container to the service, and the tests then read the result
 * back from the stored settings: XML and id by template type, the location they belong to, and one
 * switch each for invoice and order. Replies are either queued by the test, to script bad records,
 * errors and delays, or come from the demo store, which remembers what was saved. The session's
 * location decides whose templates count, so several tests move it between calls or in the middle
 * of one.
 */
#include <gtest/gtest.h>

#include "application/printing/designed_templates.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/settings_providers.h"
#include "core/pos_settings_notifier.h"
#include "data/sync/master_data_sync.h"
#include "support/demo/demo_request.h"
#include "ui/shell_fixture.h"

namespace vyk::test {
namespace {

// normalized() runs before the XML is written, as it does in save(), so the text has the form a
// saved template would have.
QString templateXml(const QString& name) {
    TemplateBill bill;
    bill.templateName = name;
    return bill.normalized().toXml();
}

Json record(const QString& id, const QString& type, const QString& xml) {
    return Json{
        {"template_id", id.toStdString()}, {"template_type", type.toStdString()}, {"template", xml.toStdString()}};
}

/// Signed in at the demo shop, with the device settings loaded.
class DesignedTemplatesTest : public ShellFixture {
protected:
    // The session must exist before moveTo(), which copies it. The demo address is read before the
    // settings are changed and set on the provider again afterwards, so each test starts from it
    // whatever the update did to the provider.
    void SetUp() override {
        ShellFixture::SetUp();
        signInAs(QStringLiteral("owner"));
        moveTo(kShopId);
        // The stored settings point at the demo store too, so a save keeps it.
        const ApiConfig demo = container->read(apiConfigProvider).state();
        settle(asDone(container->read(posSettingsProvider).update([demo](const PosSettings& current) {
            PosSettings next = current;
            next.apiConfig = demo;
            return next;
        })));
        container->read(apiConfigProvider).setState(demo);
    }

    // Needs a signed-in session, as it dereferences the current one. Just the location changes;
    // account and user stay the same.
    void moveTo(const QString& locationId) {
        Session at = *session();
        at.locationId = locationId;
        container->read(sessionProvider).set(at);
    }
    // Runs a task to its end while the event loop turns. A task that times out or ends without a
    // value gives T{}, which is false for refresh(), so a test that expects false also relies on
    // the EXPECT here. The fallback needs a real result type, hence asDone() around tasks that
    // return nothing.
    template <typename T>
    T settle(QCoro::Task<T>&& task) {
        auto pending = start(std::move(task));
        EXPECT_TRUE(waitUntil([&] { return pending.finished(); }, 10000));
        return pending.value().value_or(T{});
    }
    bool refresh() { return settle(refreshDesignedTemplates(*container)); }
    void save(TemplateType type, const QString& name) {
        TemplateBill bill;
        bill.templateName = name;
        settle(asDone(saveDesignedTemplate(*container, type, bill.normalized())));
    }
    PosSettings settings() { return container->read(posSettingsProvider).valueOrDefault(); }
    void setFlags(bool invoice, bool order) {
        settle(asDone(container->read(posSettingsProvider).update([=](const PosSettings& current) {
            PosSettings next = current;
            next.useDesignedInvoice = invoice;
            next.useDesignedOrder = order;
            return next;
        })));
    }
    // Queues a reply for a GET of the templates. Tests that queue nothing get what the demo store
    // holds.
    void answerTemplatesWith(FakeReply reply) {
        service.enqueue("GET", QStringLiteral("/api/invoice-template"), std::move(reply));
    }
};

// Six records, one template kept. t1 and t2 are both "Order", so the later one wins; "Receipt" is
// no known type and is dropped without a log line. t4 is cut after 40 characters, t5 carries a
// DOCTYPE and t6 is too long, and each of these leaves a line in the log. Bad records don't fail
// the pull, which still returns true.
TEST_F(DesignedTemplatesTest, APullKeepsTheLastOfEachKnownTypeAndSkipsBadTemplates) {
    const QString first = templateXml(QStringLiteral("First"));
    const QString later = templateXml(QStringLiteral("Later"));
    const QString doctype = QStringLiteral("<!DOCTYPE TemplateBill [<!ENTITY a \"aaaa\">]>") + later;
    // Takes off the last character, then adds kMaxXmlBytes spaces and a closing '>'. The text is
    // thus kMaxXmlBytes characters longer than `later`, over the limit whatever the template's own
    // size.
    const QString huge = later.left(later.size() - 1) + QString(TemplateBill::kMaxXmlBytes, u' ') + u'>';
    answerTemplatesWith(demo::ok(Json::array({record("t1", "Order", first), record("t2", "Order", later),
                                              record("t3", "Receipt", later), record("t4", "Invoice", first.left(40)),
                                              record("t5", "Temporary", doctype), record("t6", "Invoice", huge)})));
    // The two switches get different values, so a pull that set or cleared both would show.
    setFlags(false, true);

    EXPECT_TRUE(refresh());
    const PosSettings stored = settings();
    // The whole map is compared, so an entry left over from a skipped record would fail the test.
    EXPECT_EQ(stored.designedTemplates, (QMap<QString, QString>{{QStringLiteral("Order"), later}}));
    EXPECT_EQ(stored.designedTemplateIds, (QMap<QString, QString>{{QStringLiteral("Order"), QStringLiteral("t2")}}));
    EXPECT_EQ(stored.designedTemplatesLocationId, kShopId);
    EXPECT_FALSE(stored.useDesignedInvoice) << "a pull leaves both switches alone";
    EXPECT_TRUE(stored.useDesignedOrder);
    const QString log = logLines().join(u'\n');
    for (const char* skipped : {"skip template t4: ", "skip template t5: ", "skip template t6: "})
        EXPECT_TRUE(log.contains(QLatin1String(skipped))) << skipped;
    EXPECT_FALSE(log.contains(QLatin1String("skip template t3")));

    // No records at all: the store has no designed templates.
    answerTemplatesWith(demo::ok(Json::array()));
    EXPECT_TRUE(refresh());
    EXPECT_TRUE(settings().designedTemplates.isEmpty());
    EXPECT_EQ(settings().designedTemplatesLocationId, kShopId);
}

// Follows one settings record through a save, a pull, a change of store and two failed pulls. The
// location id stored with the templates tells whether they still belong to the session's store.
TEST_F(DesignedTemplatesTest, ASaveSwitchesOnlyItsKindAndFollowsTheStore) {
    setFlags(false, false);
    save(TemplateType::order, QStringLiteral("Kitchen"));
    PosSettings stored = settings();
    EXPECT_TRUE(stored.useDesignedOrder);
    EXPECT_FALSE(stored.useDesignedInvoice);
    EXPECT_EQ(stored.designedTemplatesLocationId, kShopId);
    ASSERT_TRUE(stored.designedTemplateIds.contains(QStringLiteral("Order")));
    const QString savedId = stored.designedTemplateIds.value(QStringLiteral("Order"));

    // Another terminal of the shop pulls the same template back.
    const QString savedXml = stored.designedTemplates.value(QStringLiteral("Order"));
    // Empties the local copy, ids and location included, so what the next pull brings can only
    // come from the server.
    settle(asDone(container->read(posSettingsProvider).setDesignedTemplates({}, QString(), {})));
    EXPECT_TRUE(refresh());
    EXPECT_EQ(settings().designedTemplates.value(QStringLiteral("Order")), savedXml);
    EXPECT_EQ(settings().designedTemplateIds.value(QStringLiteral("Order")), savedId);

    // At the restaurant a save starts new maps with only that template.
    moveTo(kRestaurantId);
    // The "Order" entry saved at the shop must not survive here: the maps belong to one location,
    // and this save is for another.
    save(TemplateType::invoice, QStringLiteral("Dining"));
    stored = settings();
    EXPECT_EQ(stored.designedTemplatesLocationId, kRestaurantId);
    EXPECT_EQ(stored.designedTemplates.keys(), QStringList{QStringLiteral("Invoice")});
    EXPECT_TRUE(stored.useDesignedInvoice);

    // Offline at the same store the templates stay; at another store they go.
    answerTemplatesWith(FakeReply::json(Json{{"success", false}, {"message", "error_internal"}}, 500));
    EXPECT_FALSE(refresh());
    EXPECT_EQ(settings().designedTemplates.keys(), QStringList{QStringLiteral("Invoice")});
    moveTo(kShopId);
    // The same failure as before, but the stored templates are the restaurant's and the session is
    // now at the shop. They are cleared and the shop's id is stored, so one store's layout is not
    // printed at another.
    answerTemplatesWith(FakeReply::json(Json{{"success", false}, {"message", "error_internal"}}, 500));
    EXPECT_FALSE(refresh());
    EXPECT_TRUE(settings().designedTemplates.isEmpty());
    EXPECT_EQ(settings().designedTemplatesLocationId, kShopId);
    EXPECT_TRUE(logLines().join(u'\n').contains(QLatin1String("designed templates pull failed")));
}

// Both directions are tried with a reply held back by 300 ms. The session moves once the request
// has been seen and before the answer comes, so the result has to be judged by the location at
// arrival, not at the start.
TEST_F(DesignedTemplatesTest, AnAnswerForAStoreTheSessionLeftChangesNothing) {
    answerTemplatesWith(
        demo::ok(Json::array({record("t1", "Order", templateXml(QStringLiteral("Shop")))})).withDelay(300));
    auto pull = start(refreshDesignedTemplates(*container));
    ASSERT_TRUE(waitUntil([&] { return !service.requests().isEmpty(); }));
    moveTo(kRestaurantId);
    ASSERT_TRUE(waitUntil([&] { return pull.finished(); }));
    // value() is an optional, so this also fails for a pull that ended without a result, for
    // instance by an exception.
    EXPECT_EQ(pull.value(), false);
    EXPECT_TRUE(settings().designedTemplates.isEmpty());
    EXPECT_EQ(settings().designedTemplatesLocationId, QString());

    // Both switches are turned off first, so the last check shows that the late save did not turn
    // the order switch on.
    setFlags(false, false);
    service.enqueue("POST", QStringLiteral("/api/invoice-template"),
                    demo::ok(Json{{"template_id", "T9"}}).withDelay(300));
    TemplateBill bill;
    bill.templateName = QStringLiteral("Late");
    auto push = start(asDone(saveDesignedTemplate(*container, TemplateType::order, bill.normalized())));
    // Waiting for any request at all would not do here: the GET from the first half is already in
    // the list. The session may move only after the POST has gone out.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(service.requests().begin(), service.requests().end(),
                           [](const RecordedRequest& r) { return r.method == "POST"; });
    }));
    moveTo(kShopId);
    ASSERT_TRUE(waitUntil([&] { return push.finished(); }));
    EXPECT_TRUE(settings().designedTemplates.isEmpty());
    EXPECT_FALSE(settings().useDesignedOrder);
}

// The save is there to put a template on the server. The local copy is then wiped, so the text
// compared at the end must have come back through the sync.
TEST_F(DesignedTemplatesTest, AMasterDataPullBringsTheStoresTemplates) {
    save(TemplateType::order, QStringLiteral("From another terminal"));
    const QString serverXml = settings().designedTemplates.value(QStringLiteral("Order"));
    const QMap<QString, QString> none;
    settle(asDone(container->read(posSettingsProvider).setDesignedTemplates(none, QString(), none)));

    auto sync = container->read(masterDataSyncProvider);
    ASSERT_TRUE(sync);
    const QString summary = settle(sync->syncAll(true));
    ASSERT_FALSE(summary.isEmpty());
    // Waits for the location id instead of reading the settings at once, so the templates may
    // arrive after syncAll() has returned. The wipe above set that id to empty, so an old value
    // can't end the wait.
    ASSERT_TRUE(waitUntil([&] { return settings().designedTemplatesLocationId == kShopId; }, 10000));
    EXPECT_EQ(settings().designedTemplates.value(QStringLiteral("Order")), serverXml);
}

TEST_F(DesignedTemplatesTest, SignedOutNothingIsPulledAndASaveFails) {
    container->read(sessionProvider).set(std::nullopt);
    // Drops the requests made during set-up, so the empty list below speaks for this refresh
    // alone.
    service.clearRequests();
    EXPECT_FALSE(refresh());
    EXPECT_TRUE(service.requests().isEmpty());
    bool failed = false;
    // Turns the exception into a bool that settle() can return. The lambda has a name because its
    // captures live in the lambda object, which has to outlast the suspended coroutine.
    auto attempt = [&]() -> QCoro::Task<bool> {
        try {
            const TemplateBill empty;  // named: see scripts/check-await-temporaries
            co_await saveDesignedTemplate(*container, TemplateType::invoice, empty);
        } catch (const std::logic_error&) {
            failed = true;
        }
        co_return failed;
    };
    EXPECT_TRUE(settle(attempt()));
}

}  // namespace
}  // namespace vyk::test
