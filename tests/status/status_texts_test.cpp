/*
 * Checks the wording and the show-or-hide decisions behind the status screens without opening a
 * window. Small builders fill a document, release or state with fixed values; a test then changes
 * the field it is about and compares the exact result. The texts are made in the language in force
 * at the moment of the call, so a LanguageScope has to be alive around it. UpdatePromptMemory and
 * SessionRejectedEdge remember earlier calls, which makes the order of the lines in their tests
 * part of what is tested.
 */
#include <gtest/gtest.h>

#include "application/providers/pending_sync_provider.h"
#include "application/status/banner_texts.h"
#include "application/status/pending_uploads_texts.h"
#include "application/status/update_texts.h"
#include "core/money_format.h"
#include "core/sync_error_message.h"
#include "data/sync/sync_push_result.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

// A fixed "now", so that retry times fall clearly before or after it whatever the real clock says.
DateTime statusNoon() {
    return *DateTime::local(2026, 12, 15, 12, 0, 0);
}

PendingSyncDoc pendingDoc(const QString& type, const QString& status) {
    PendingSyncDoc doc;
    doc.syncType = type;
    doc.entityId = QStringLiteral("E1");
    doc.code = QStringLiteral("BL.1");
    doc.amount = Decimal(125000);
    doc.status = status;
    // Set for all rows, though the count is printed only beside an error: a plain pending row
    // reads just "Pending" despite its three attempts.
    doc.attempts = 3;
    return doc;
}

TEST(PendingRowTexts, KindAmountStateAndRetryTime) {
    LanguageScope english(QStringLiteral("en"));
    // Built with fmtMoney so that these cases check how the parts are put together, not how digits
    // are grouped.
    const QString money = fmtMoney(Decimal(125000)) + QStringLiteral(" đ");
    const QString sep = QStringLiteral("  •  ");

    PendingSyncDoc plain = pendingDoc(QStringLiteral("Invoice"), QStringLiteral("PENDING"));
    EXPECT_EQ(pendingRowSubtitle(plain, statusNoon()), QStringLiteral("Invoice") + sep + money + sep + "Pending");

    PendingSyncDoc failed = pendingDoc(QStringLiteral("OrderCancel"), QStringLiteral("FAILED"));
    failed.lastError = QString();
    EXPECT_TRUE(pendingRowFailed(failed));
    EXPECT_TRUE(pendingRowIsOrder(failed));
    // The reason is taken from syncErrorMessage, so rewording an error there doesn't break this
    // test.
    EXPECT_EQ(pendingRowSubtitle(failed, statusNoon()),
              QStringLiteral("Order · Cancel order") + sep + money + sep + "FAILED (3 attempts): " +
                  syncErrorMessage(QString()));

    PendingSyncDoc retrying = pendingDoc(QStringLiteral("InvoiceDelete"), QStringLiteral("PENDING"));
    retrying.lastError = QStringLiteral("timeout");
    // Five minutes and nine seconds after the fixed noon, so the retry time is still ahead and is
    // added as 12:05:09.
    retrying.nextAttemptAt = *DateTime::local(2026, 12, 15, 12, 5, 9);
    EXPECT_EQ(pendingRowSubtitle(retrying, statusNoon()),
              QStringLiteral("Invoice · Delete") + sep + money + sep + "Pending (3 attempts): " +
                  syncErrorMessage(QStringLiteral("timeout")) + sep + "auto-retry at 12:05:09");
    retrying.nextAttemptAt = *DateTime::local(2026, 12, 15, 11, 0, 0);  // past: no time
    EXPECT_FALSE(pendingRowSubtitle(retrying, statusNoon()).contains(QStringLiteral("auto-retry")));

    // Being held for another user outranks the rest: neither the attempts nor the retry an hour
    // ahead appears, as the row can't go out before lan signs in.
    PendingSyncDoc held = pendingDoc(QStringLiteral("Order"), QStringLiteral("PENDING"));
    held.heldFor = QStringLiteral("lan");
    held.nextAttemptAt = *DateTime::local(2026, 12, 15, 13, 0, 0);  // held rows show no retry time
    EXPECT_EQ(pendingRowSubtitle(held, statusNoon()),
              QStringLiteral("Order") + sep + money + sep + "Waiting for lan to sign in on this device to send");

    PendingSyncDoc shift = pendingDoc(QStringLiteral("SessionOpen"), QStringLiteral("PENDING"));
    // Without a code the title falls back to the type and the entity id, and a type that has no
    // wording of its own is shown as it is.
    shift.code.reset();
    EXPECT_FALSE(pendingRowIsOrder(shift));
    EXPECT_EQ(pendingRowTitle(shift), QStringLiteral("SessionOpen E1"));
}

struct SyncResultCase {
    const char* language;
    SyncPushResult result;
    // The users whose rows are held back. They matter when nothing was pushed: an idle result then
    // names them, joined by commas, instead of saying that nothing waits.
    QStringList held;
    QString expected;
};

TEST(SyncNowTexts, OneSnackBarPerResult) {
    // The failed count is printed even at zero, while the re-issued part appears only when there
    // is something to report: 2 pushed and 1 failed gives two parts, 2 pushed and 3 requeued gives
    // three.
    const std::vector<SyncResultCase> cases{
        {"en", SyncPushResult::busyResult(), {}, "Another sync is already running — please wait for it to finish"},
        {"en", SyncPushResult::idleResult(), {}, "Nothing is waiting to be synced"},
        {"en", SyncPushResult::idleResult(), {"lan", "minh"}, "Waiting for lan, minh to sign in on this device to send"},
        {"en", {.authRequired = true}, {}, "Your sign-in session has expired — sign in again to sync"},
        {"en", SyncPushResult::offlineResult(), {}, "Lost the connection to the server — try again later"},
        {"en", {.pushed = 2, .failed = 1}, {}, "Synced 2 • failed 1"},
        {"en", {.pushed = 2, .requeued = 3}, {}, "Synced 2 • failed 0 • 3 code(s) re-issued"},
        {"fr", {.pushed = 2, .requeued = 3}, {}, "Synchronisé 2 • en erreur 0 • 3 code(s) réattribué(s)"},
        {"vi", {.pushed = 2, .requeued = 3}, {}, "Đã đồng bộ 2 • lỗi 0 • cấp lại mã 3"},
        {"vi", SyncPushResult::idleResult(), {"lan"}, "Chờ lan đăng nhập lại trên máy này để gửi"},
    };
    for (const auto& c : cases) {
        LanguageScope language(QString::fromLatin1(c.language));
        EXPECT_EQ(syncNowResultText(c.result, c.held), c.expected) << c.language << " " << c.expected.toStdString();
    }
}

// Fills either the installer file or the store address, never both, because the dialog picks its
// button and notes by which one is there.
AppRelease statusRelease(bool installer, const QString& notes = QString()) {
    AppRelease release;
    release.version = QStringLiteral("1.4.0");
    release.build = 120;
    release.notes = notes;
    if (installer) release.file = QUrl(QStringLiteral("https://127.0.0.1/setup.exe"));
    else release.url = QUrl(QStringLiteral("https://127.0.0.1/store"));
    return release;
}

AppUpdateState statusUpdate(UpdatePhase phase, UpdateVerdict verdict, bool snoozed = false, bool installer = true) {
    AppUpdateState state;
    state.phase = phase;
    state.verdict = verdict;
    state.snoozed = snoozed;
    state.release = statusRelease(installer);
    return state;
}

TEST(UpdateBanner, ShownForAnOfferWhileSignedIn) {
    LanguageScope english(QStringLiteral("en"));
    const auto available = statusUpdate(UpdatePhase::available, UpdateVerdict::available);
    // Snoozed on purpose, to show further down that a required release ignores it.
    const auto required = statusUpdate(UpdatePhase::required, UpdateVerdict::required, true);
    EXPECT_FALSE(updateBannerContent(available, false).shown);
    EXPECT_FALSE(updateBannerContent(statusUpdate(UpdatePhase::available, UpdateVerdict::available, true), true).shown);
    EXPECT_FALSE(updateBannerContent(AppUpdateState{}, true).shown);
    const auto offered = updateBannerContent(available, true);
    EXPECT_TRUE(offered.shown);
    EXPECT_FALSE(offered.required);
    EXPECT_EQ(offered.text, QStringLiteral("New version 1.4.0 (120) available"));
    const auto must = updateBannerContent(required, true);  // a snooze does not hide it
    EXPECT_TRUE(must.shown);
    EXPECT_TRUE(must.required);
    EXPECT_EQ(must.text, QStringLiteral("Update to 1.4.0 (120) is required before the next sign-in"));
    // Nested inside the English scope and ended before it. The same state now gives Vietnamese, so
    // the state itself holds no finished text.
    LanguageScope vi(QStringLiteral("vi"));
    EXPECT_EQ(updateBannerContent(available, true).text, QStringLiteral("Có phiên bản mới 1.4.0 (120)"));
}

TEST(UpdateDialog, ContentByPhaseAndVerdict) {
    LanguageScope english(QStringLiteral("en"));
    auto offer = updateDialogContent(statusUpdate(UpdatePhase::available, UpdateVerdict::available), "1.3.0 (118)");
    EXPECT_EQ(offer.releaseLine, QStringLiteral("New version: 1.4.0 (120)"));
    EXPECT_EQ(offer.installedLine, QStringLiteral("Installed: 1.3.0 (118)"));
    EXPECT_EQ(offer.installerNote, QStringLiteral("The app will close to install and reopen automatically."));
    EXPECT_TRUE(offer.primary && offer.later && offer.installs);
    EXPECT_EQ(offer.primaryLabel, QStringLiteral("Update now"));

    auto store = updateDialogContent(statusUpdate(UpdatePhase::available, UpdateVerdict::available, false, false), "");
    EXPECT_EQ(store.primaryLabel, QStringLiteral("Open app store"));
    EXPECT_FALSE(store.installerNote);
    EXPECT_FALSE(store.installs);

    // The release does have an installer, but a required update shows its own note in place of the
    // one about closing and reopening.
    auto required = updateDialogContent(statusUpdate(UpdatePhase::required, UpdateVerdict::required), "");
    EXPECT_EQ(required.requiredNote,
              QStringLiteral("This version no longer works with the server. Update to continue."));
    EXPECT_FALSE(required.installerNote);
    EXPECT_FALSE(required.later);

    // 1048576 received bytes print as 1.0. The unknown total prints as 0.0 and leaves the progress
    // value unset, which avoids dividing by zero.
    auto downloading = statusUpdate(UpdatePhase::downloading, UpdateVerdict::available);
    downloading.receivedBytes = 1048576;
    downloading.totalBytes = 0;
    auto bar = updateDialogContent(downloading, "");
    EXPECT_EQ(bar.extra, UpdateDialogContent::Extra::progress);
    EXPECT_FALSE(bar.progress);  // no total: a moving bar
    EXPECT_EQ(bar.extraText, QStringLiteral("Downloading 1.0 / 0.0 MB"));
    EXPECT_TRUE(bar.cancel && !bar.primary && !bar.later);

    // The phase says failed while the verdict still says required, and it is the verdict that
    // keeps "Later" away after a failure.
    auto failed = statusUpdate(UpdatePhase::failed, UpdateVerdict::required);
    failed.error = UpdateError::launchFailed;
    failed.errorDetail = QStringLiteral("no installer runs on this system");
    auto error = updateDialogContent(failed, "");
    EXPECT_EQ(error.extraText, QStringLiteral("Could not start the installer: no installer runs on this system"));
    EXPECT_TRUE(error.retry);
    EXPECT_FALSE(error.later);
    // With no error kind the general connection message is used, and the detail still stored in
    // the state is left out.
    failed.error.reset();
    EXPECT_EQ(updateDialogContent(failed, "").extraText,
              QStringLiteral("Could not reach the server. Check your connection and try again."));
}

TEST(UpdateDialog, BlockingOnlySignedOutWithARequiredRelease) {
    // The second argument tells whether someone is signed in. A cashier at work may put off even a
    // required update; at the sign-in page it blocks.
    const auto required = statusUpdate(UpdatePhase::required, UpdateVerdict::required);
    EXPECT_TRUE(updateDialogBlocking(required, false));
    EXPECT_FALSE(updateDialogBlocking(required, true));
    EXPECT_FALSE(updateDialogBlocking(statusUpdate(UpdatePhase::available, UpdateVerdict::available), false));
}

TEST(UpdateTexts, MegabytesWithOneDecimal) {
    EXPECT_EQ(updateMegabytes(1048576), QStringLiteral("1.0"));
    EXPECT_EQ(updateMegabytes(0), QStringLiteral("0.0"));
    // A megabyte is counted as 1024 × 1024 bytes: 1572864 / 1048576 = 1.5.
    EXPECT_EQ(updateMegabytes(1572864), QStringLiteral("1.5"));
}

TEST(UpdatePrompt, OncePerReleaseAndOnceMoreWhenItTurnsRequired) {
    // One memory goes through the whole sequence: build 120 prompts once, again when it turns
    // required, and build 121 prompts as a new release.
    UpdatePromptMemory memory;
    const auto available = statusUpdate(UpdatePhase::available, UpdateVerdict::available);
    EXPECT_TRUE(memory.shouldPrompt(available));
    EXPECT_FALSE(memory.shouldPrompt(available));
    EXPECT_FALSE(memory.shouldPrompt(statusUpdate(UpdatePhase::available, UpdateVerdict::available, true)));
    EXPECT_TRUE(memory.shouldPrompt(statusUpdate(UpdatePhase::required, UpdateVerdict::required)));
    EXPECT_FALSE(memory.shouldPrompt(statusUpdate(UpdatePhase::required, UpdateVerdict::required)));
    // A copy, so raising its build to 121 leaves the first state at 120.
    auto newer = available;
    newer.release->build = 121;
    EXPECT_TRUE(memory.shouldPrompt(newer));
}

TEST(SyncBanner, LongDownloadsAndFailures) {
    LanguageScope english(QStringLiteral("en"));
    // The strip is meant for loads of more than one page. A total of 500 with pages of 500 stays
    // hidden, 501 shows; customers follow the same rule at 2000 and 2001.
    SyncProgress products{.stage = SyncStage::products, .done = 0, .total = 500, .running = true, .pageSize = 500};
    EXPECT_FALSE(syncBannerContent(products).shown);
    products.total = 501;
    products.done = 250;
    auto shown = syncBannerContent(products);
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(shown.text, QStringLiteral("Loading products 250/501"));
    SyncProgress customers{.stage = SyncStage::customers, .done = 10, .total = 2000, .running = true, .pageSize = 2000};
    EXPECT_FALSE(syncBannerContent(customers).shown);
    customers.total = 2001;
    EXPECT_EQ(syncBannerContent(customers).text, QStringLiteral("Loading customers 10/2001"));
    // A failure is shown whatever the totals are, since the cashier needs the retry button.
    SyncProgress failed{.stage = SyncStage::others, .error = QStringLiteral("timeout")};
    auto error = syncBannerContent(failed);
    EXPECT_TRUE(error.shown && error.failed);
    EXPECT_EQ(error.text, QStringLiteral("Data load unfinished: timeout"));
    EXPECT_EQ(error.retryLabel, QStringLiteral("Retry"));
    // With no total given the label shows only the count so far.
    SyncProgress unknownTotal{.stage = SyncStage::products, .done = 7};
    EXPECT_EQ(syncProgressLabel(unknownTotal), QStringLiteral("Loading products 7"));
    EXPECT_FALSE(syncBannerContent(SyncProgress::idle()).shown);
}

TEST(SessionBanner, HiddenWhileSignedOutAndDialogOncePerRefusal) {
    // Mind the argument order: here signed-in comes first and refused second, while
    // shouldOpenDialog() below takes refused first and signed-in second.
    EXPECT_FALSE(sessionBannerShown(false, true));
    EXPECT_TRUE(sessionBannerShown(true, true));
    // The dialog opens on the change from accepted to refused, not on the state itself: the
    // repeated true gives nothing, and only after a false does the next true count again.
    SessionRejectedEdge edge;
    EXPECT_FALSE(edge.shouldOpenDialog(false, true));
    EXPECT_TRUE(edge.shouldOpenDialog(true, true));
    EXPECT_FALSE(edge.shouldOpenDialog(true, true));  // still on
    EXPECT_FALSE(edge.shouldOpenDialog(false, true));
    EXPECT_TRUE(edge.shouldOpenDialog(true, true));  // refused again
    // A fresh object, so the refusal would be its first and only being signed out can hold the
    // dialog back.
    SessionRejectedEdge signedOut;
    EXPECT_FALSE(signedOut.shouldOpenDialog(true, false));
}

TEST(SessionBanner, ReloginWarningInThreeLanguages) {
    const std::vector<std::pair<const char*, QString>> cases{
        {"en", "The current sale has unpaid items that will be lost when you sign in again. Continue?"},
        {"vi", "Giỏ hàng đang có sản phẩm chưa thanh toán sẽ mất khi đăng nhập lại. Tiếp tục?"},
        {"fr", "La vente en cours contient des articles non payés qui seront perdus à la reconnexion. Continuer ?"},
    };
    for (const auto& [language, text] : cases) {
        LanguageScope scope(QString::fromLatin1(language));
        // Called inside the scope of each case, because the warning takes no language and follows
        // the current one.
        EXPECT_EQ(SessionBannerTexts::cartWarning(), text);
    }
}

}  // namespace
}  // namespace vyk::test
