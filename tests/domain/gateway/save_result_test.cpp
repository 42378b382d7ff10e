/*
 * Pins how the entity id answered by a save turns into a SaveResult, and the values and texts of
 * the small gateway records and errors around it. The same id can mean different things for an
 * order and an invoice, so each table row carries the kind, and one loop compares every resulting
 * field. The later tests cover an absent id, the shared success object, upload statuses, sync
 * progress and the string forms, including the ticket text that hides its token.
 */
#include "domain/gateway/save_result.h"

#include <gtest/gtest.h>

#include "domain/errors/back_office_url_refused.h"
#include "domain/errors/customer_upload_batch_exception.h"
#include "domain/errors/support_chat_unavailable.h"
#include "domain/gateway/customer_upload_result.h"
#include "domain/gateway/support_chat_ticket.h"
#include "domain/gateway/sync_progress.h"
#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::SaveEntityKind;
using vyk::SaveResult;

// Duplicate codes sit at -1 for orders but at -3 for invoices, while -2 is a duplicate id for
// both. Among the failing rows only the duplicate ids are retriable. Not every negative id fails:
// order -99 counts as saved, whereas invoice -98 is rejected.
TEST(SaveResult, EntityIdTable) {
    const auto order = SaveEntityKind::order;
    const auto invoice = SaveEntityKind::invoice;
    const struct {
        SaveEntityKind kind;
        std::int64_t id;
        // A caller's message replaces the default key in a failure text, still behind the
        // "EntityId=" prefix, but a blank one does not: order -1 with two spaces falls back to the
        // default key. The %1 in the invoice -2 row must come through untouched, so the message
        // may not be treated as a format pattern.
        std::optional<QString> message;
        bool ok;
        QString expectedMessage;
        bool duplicateId;
        bool duplicateCode;
        bool retriable;
    } cases[] = {
        {invoice, 15, u"saved"_s, true, u"saved"_s, false, false, true},
        {order, -99, std::nullopt, true, QString(), false, false, true},
        {order, 0, std::nullopt, false, u"EntityId=0 — pos_error_pair_rejected"_s, false, false, false},
        {order, -1, u"  "_s, false, u"EntityId=-1 — pos_error_duplicate_order_code"_s, false, true, false},
        {order, -2, std::nullopt, false, u"EntityId=-2 — pos_error_duplicate_order_id"_s, true, false, true},
        {order, -3, std::nullopt, false, u"EntityId=-3 — pos_error_order_rejected"_s, false, false, false},
        {order, -7, std::nullopt, false, u"EntityId=-7 — pos_error_order_rejected"_s, false, false, false},
        {invoice, 0, std::nullopt, false, u"EntityId=0 — pos_error_invoice_rejected"_s, false, false, false},
        {invoice, -1, std::nullopt, false, u"EntityId=-1 — pos_error_pair_rejected"_s, false, false, false},
        {invoice, -2, u"Trùng mã %1"_s, false, u"EntityId=-2 — Trùng mã %1"_s, true, false, true},
        {invoice, -3, std::nullopt, false, u"EntityId=-3 — pos_error_duplicate_invoice_code"_s, false, true, false},
        {invoice, -98, std::nullopt, false, u"EntityId=-98 — pos_error_invoice_rejected"_s, false, false, false},
    };
    for (const auto& c : cases) {
        const SaveResult result = SaveResult::fromEntityId(c.id, c.kind, c.message);
        // All rows share the same assertions, so the trace is what tells which kind and id failed.
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " id " << c.id);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.message.value_or(QString()), c.expectedMessage);
        // The comparison above cannot tell a missing message from an empty one. A success keeps
        // the absence, as with order -99, while a failure has a message in every row.
        EXPECT_EQ(result.message.has_value(), c.ok ? c.message.has_value() : true);
        // The raw id is kept on failures too, so a caller can still see which code came back.
        EXPECT_EQ(result.entityId, c.id);
        EXPECT_EQ(result.duplicateId, c.duplicateId);
        EXPECT_EQ(result.duplicateCode, c.duplicateCode);
        EXPECT_EQ(result.retriable, c.retriable);
        EXPECT_FALSE(result.remoteId);
        EXPECT_FALSE(result.remoteCode);
    }
}

// No id at all is a failure that may be tried again, unlike id 0, which is final for both kinds.
// With no id to show, the caller's text is used without the "EntityId=" prefix.
TEST(SaveResult, MissingEntityIdStaysRetriable) {
    const SaveResult plain = SaveResult::fromEntityId(std::nullopt, SaveEntityKind::invoice);
    EXPECT_FALSE(plain.ok);
    EXPECT_EQ(plain.message, u"pos_error_entity_id_unreadable"_s);
    EXPECT_TRUE(plain.retriable);
    EXPECT_FALSE(plain.entityId);
    EXPECT_EQ(SaveResult::fromEntityId(std::nullopt, SaveEntityKind::order, u"timeout"_s).message, u"timeout"_s);

    EXPECT_TRUE(SaveResult::success().ok);
    EXPECT_TRUE(SaveResult::success().retriable);
    EXPECT_FALSE(SaveResult::success().message);
    // Equal addresses mean that success() returns a reference to one shared object rather than a
    // fresh copy.
    EXPECT_EQ(&SaveResult::success(), &SaveResult::success());
}

TEST(GatewayResults, SmallRecords) {
    using vyk::CustomerUploadStatus;
    EXPECT_EQ(vyk::CustomerUploadResult::statusFromText(u"created"_s), CustomerUploadStatus::created);
    EXPECT_EQ(vyk::CustomerUploadResult::statusFromText(u"exists"_s), CustomerUploadStatus::exists);
    EXPECT_EQ(vyk::CustomerUploadResult::statusFromText(u"id_conflict"_s), CustomerUploadStatus::idConflict);
    EXPECT_EQ(vyk::CustomerUploadResult::statusFromText(u"invalid"_s), CustomerUploadStatus::invalid);
    // Matching is case sensitive, and text that is not recognised becomes error instead of
    // throwing.
    EXPECT_EQ(vyk::CustomerUploadResult::statusFromText(u"Created"_s), CustomerUploadStatus::error);

    // 30 of 20 would be 1.5, so the fraction is capped at 1.0.
    vyk::SyncProgress progress{.stage = vyk::SyncStage::products, .done = 30, .total = 20, .running = true};
    EXPECT_EQ(progress.fraction(), 1.0);
    // 5 / 20 is 0.25, which a double holds exactly, so plain equality is enough.
    progress.done = 5;
    EXPECT_EQ(progress.fraction(), 0.25);
    // With a total of zero there is no fraction, which avoids a division by zero.
    progress.total = 0;
    EXPECT_FALSE(progress.fraction());
    EXPECT_EQ(vyk::SyncProgress::idle().stage, vyk::SyncStage::done);
    EXPECT_FALSE(vyk::SyncProgress::idle().running);

    // The text form is likely to be printed, so it shows the key and lifetime but a fixed
    // placeholder for the token.
    const vyk::SupportChatTicket ticket{.token = u"secret-token-123"_s, .expiresIn = 600, .widgetKey = u"wk"_s};
    EXPECT_EQ(ticket.toString(), u"SupportChatTicket(widgetKey: wk, expiresIn: 600, token: <redacted>)"_s);
}

TEST(GatewayErrors, TextForms) {
    EXPECT_EQ(vyk::SupportChatUnavailable(u"HTTP 503"_s, 503).toString(), u"SupportChatUnavailable(HTTP 503, 503)"_s);
    EXPECT_EQ(vyk::SupportChatUnavailable(u"network"_s).toString(), u"SupportChatUnavailable(network, null)"_s);
    // what() carries the same text as toString(), with null in place of an absent status. The
    // temporary lives until the comparison ends, so the pointer stays valid.
    EXPECT_STREQ(vyk::SupportChatUnavailable(u"network"_s).what(), "SupportChatUnavailable(network, null)");
    EXPECT_EQ(vyk::BackOfficeUrlRefused(u"no"_s).toString(), u"BackOfficeUrlRefused(no)"_s);
    EXPECT_EQ(vyk::CustomerUploadBatchException(u"boom"_s).toString(), u"CustomerUploadBatchException(boom)"_s);
}

}  // namespace
