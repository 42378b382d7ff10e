/*
 * Builds two terminals side by side so that a test can let one overtake the other. Calls from the
 * near screen run from state through hereController and gated to store, while otherState reaches
 * the same store through controller, so what one saves is what the other meets at its next read or
 * save. The dependencies are mostly lambdas over the fixture's members: a test changes a member
 * and the screens already built see it. Selecting a table has to finish before its order is
 * edited, and the save chain before the store is checked.
 */
#pragma once

// Two restaurant screen states on one database file: "here" goes through a
// gated store, "there" (another terminal) straight to the local store.

#include <functional>
#include <QLocale>

#include "application/restaurant/restaurant_screen_state.h"
#include "application/restaurant/table_order_writer.h"
#include "core/money_format.h"
#include "gated_store.h"
#include "hardware/printer/kitchen_print_service.h"
#include "l10n/app_localizations.h"
#include "restaurant_fixture.h"
#include "scripted_host.h"

namespace vyk::test {

class ScreenFixture : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        // Tests compare toasts with English texts, so the language is fixed here; TearDown puts
        // Vietnamese back.
        applyAppLocale(QLocale(QStringLiteral("en")));
        applyNumberFormat(QStringLiteral("vi"));
        gated = std::make_shared<GatedStore>(store);
        auto hereReaders = readers();
        // Only the store reader is replaced; the rest stay those of the base fixture.
        hereReaders.store = [this] { return std::static_pointer_cast<TableOrderStore>(gated); };
        hereController = std::make_shared<RestaurantController>(hereReaders);
        state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
        otherState = std::make_unique<RestaurantScreenState>(dependencies(controller), otherHost);
        tables = {table("T1"), table("T2"), table("T3"), table("T4", "A2")};
    }

    void TearDown() override {
        // The screens go first, while the members and the store their lambdas reach through this
        // still exist.
        state.reset();
        otherState.reset();
        applyAppLocale(QLocale(QStringLiteral("vi")));
        RestaurantFixture::TearDown();
    }

    // The controller passed in also decides the writer, by pointer comparison: controller gets
    // otherWriter, another one gets hereWriter.
    RestaurantScreenState::Dependencies dependencies(std::shared_ptr<RestaurantController> which) {
        return {
            .controller = [which] { return which; },
            .settings = [this] { return settings; },
            .params = [this] { return params; },
            .viewer = [this] { return viewer; },
            .deleteRules = [this] { return rules; },
            .canVoidOrder = [this] { return canVoid; },
            .printedTables = [] { return std::set<QString>{}; },
            .occupiedTables = [this] { return occupiedNow(); },
            .productPrinters = [this]() -> QCoro::Task<std::vector<ProductPrinter>> {
                // The copy is what gets moved out, so routes keeps its entries for the next call.
                auto copy = routes;
                co_return copy;
            },
            .disabledPrinters = [this] { return disabled; },
            .tables = [this] { return tables; },
            .areas =
                [] {
                    return std::vector<Area>{{"A1", "Hall", "1"}, {"A2", "Yard", "1"}};
                },
            .walkInCustomerId = [] { return QStringLiteral("WALKIN"); },
            .repriceForCustomer =
                [this](SaleDocument& doc) {
                    ++reprices;
                    calculator->calculateAmounts(doc);
                },
            .clock = [this] { return clock; },
            // Each terminal's writer outlives the screens made on it.
            .writer = which == controller ? otherWriter : hereWriter,
        };
    }

    std::shared_ptr<TableOrderWriter> hereWriter = std::make_shared<TableOrderWriter>();
    std::shared_ptr<TableOrderWriter> otherWriter = std::make_shared<TableOrderWriter>();

    // Reads store directly, so gated's delays and counters play no part. Two open orders on one
    // table give one id.
    std::set<QString> occupiedNow() {
        std::set<QString> ids;
        const OpenOrderRows rows = store->openOrdersNow();
        // Without rows the set stays empty, which looks the same as no table being occupied.
        if (rows) {
            for (const auto& row : *rows) ids.insert(row.tableId);
        }
        return ids;
    }

    /// Opens the table on `which` state and adds a dish through its save chain.
    void openWithDish(RestaurantScreenState& which, const QString& tableId, const QString& lineId, int quantity = 1,
                      int price = 10000) {
        run(which.selectTable(table(tableId), QStringLiteral("Hall")));
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_TRUE(which.order());
        which.mutate([&](SaleDocument& order) {
            // The new dish goes to the front, which is why tests reach it with details.front().
            // Amounts are calculated after the insertion so that they include it.
            order.details.insert(order.details.begin(), dish(lineId, quantity, price));
            calculator->calculateAmounts(order);
        });
        run(which.waitForSaves());
    }

    /// `theirs` open on the other terminal and `mine` here (two dishes of
    /// 10 000); `mine` is paid here by a transfer of 20 000 (or, `byItems`,
    /// one of its dishes by a transfer of 10 000) while the other terminal
    /// joins it into `theirs` (and `meanwhile` runs) as the transfer's
    /// dialog is open.
    void payByTransferWhileJoinedAway(const QString& mine, const QString& theirs,
                                      const std::function<void()>& meanwhile = nullptr, bool byItems = false) {
        openWithDish(*otherState, theirs, QStringLiteral("b-") + theirs, 1);
        openWithDish(*state, mine, QStringLiteral("a-") + mine, 2);
        // Cleared after the set-up, so what the lists hold later comes from the payment.
        host.toasts.clear();
        host.claimed.clear();
        host.payment = PaymentOutcome{.input = {.bank = byItems ? 10000 : 20000}, .printChoice = ReceiptChoice::noPrint};
        host.qrPaidIntentId = QStringLiteral("intent-") + mine;
        // The host calls this inside its QR dialog, before it sets the paid intent on the order:
        // the join is complete while the payment still waits.
        host.whileQrOpen = [&] {
            otherHost.tableToPick = table(mine);
            run(otherState->mergeTable());
            if (meanwhile) meanwhile();
        };
        if (byItems) {
            // One of the two dishes is picked, 1 x 10 000, which matches the bank amount set
            // above.
            host.splitPicks = std::vector<LinePick>{{QStringLiteral("a-") + mine, Decimal(1)}};
            run(state->splitByItem());
            host.splitPicks.reset();
        } else {
            run(state->pay());
        }
        // The callback refers to this call's parameters, so it must not outlive the call.
        host.whileQrOpen = nullptr;
    }

    // Kept under its own type so that tests can reach the delays, the counters and the down
    // switch.
    std::shared_ptr<GatedStore> gated;
    std::shared_ptr<RestaurantController> hereController;
    ScriptedHost host;
    ScriptedHost otherHost;
    std::unique_ptr<RestaurantScreenState> state;
    std::unique_ptr<RestaurantScreenState> otherState;
    std::optional<PosSettings> settings = PosSettings{};
    std::optional<SystemParams> params = SystemParams{};
    LookupViewer viewer{};
    StoreDeleteRules rules{};
    bool canVoid = true;
    std::vector<ProductPrinter> routes;
    std::set<QString> disabled;
    std::vector<DiningTable> tables;
    int reprices = 0;
};

}  // namespace vyk::test
