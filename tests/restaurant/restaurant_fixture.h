/*
 * Gives restaurant tests a signed-in controller over a stored set of table orders. Setting up goes
 * from the base fixture to the store, then the session, and last the controller, whose readers
 * look into the fixture's fields each time they are called. A test can therefore change the
 * session, clock, operator or sellers at any point and the existing controller sees it. The
 * helpers build tables, dishes and open orders, the latter passing through the calculator before
 * they are saved.
 */
#pragma once

// A real database file, a local table-order store of account "X", store "L",
// and a restaurant controller reading it, with a fixed clock and counted ids.

#include "core/restaurant/restaurant_controller.h"
#include "core/session.h"
#include "domain/catalog/dining_table.h"
#include "domain/counter/counter_operator.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"
#include "domain/table_order/order_conflict.h"
#include "lan/table_order_fixture.h"

namespace vyk::test {

class RestaurantFixture : public TableOrderFixture {
protected:
    void SetUp() override {
        TableOrderFixture::SetUp();
        clock = localAt(2026, 12, 14, 19, 0);
        store = makeStore();
        Session signedIn;
        signedIn.accountId = QStringLiteral("X");
        signedIn.accountNo = QStringLiteral("7");
        signedIn.userId = QStringLiteral("U1");
        signedIn.locationId = QStringLiteral("L");
        signedIn.storeId = QStringLiteral("S");
        signedIn.username = QStringLiteral("anna");
        signedIn.fullName = QStringLiteral("Anna Tran");
        session = signedIn;
        controller = std::make_shared<RestaurantController>(readers());
    }

    // The functions capture this and return the field's present value, so nothing is frozen when
    // the controller is made. They must not be called once the fixture is gone.
    RestaurantController::Readers readers() {
        return {
            .store = [this] { return std::static_pointer_cast<TableOrderStore>(store); },
            .session = [this] { return session; },
            .calculator = [this] { return calculator; },
            .counterOperator = [this] { return counterOperator; },
            .sellerPicked = [this] { return sellerPicked; },
            .stampWorkSession =
                [](SaleDocument& doc) {
                    // Stamps only a document without a work session, so an id that is already
                    // there survives.
                    if (doc.sessionId.isEmpty()) doc.sessionId = QStringLiteral("SH1");
                },
            .clock = [this] { return clock; },
            .newId = [this] { return QStringLiteral("N%1").arg(++ids); },
        };
    }

    static CounterOperator counterPerson(const QString& userId, const QString& userName, const QString& fullName) {
        CounterOperator person;
        person.userId = userId;
        person.userName = userName;
        person.fullName = fullName;
        return person;
    }

    static DiningTable table(const QString& id, const QString& area = QStringLiteral("A1")) {
        return DiningTable{.tableId = id, .areaId = area, .tableName = QStringLiteral("Table ") + id};
    }

    // All three quantities start equal, as for a dish sold in its base unit. No amount is set, so
    // the order has to go through the calculator.
    static SaleLine dish(const QString& id, int quantity, int price = 10000, int printed = 0) {
        return SaleLine{.id = id,
                        .productId = QStringLiteral("P-") + id,
                        .productName = QStringLiteral("Dish ") + id,
                        .quantity = quantity,
                        .baseQuantity = quantity,
                        .issueQuantity = quantity,
                        .productPrice = price,
                        .price = price,
                        .printedQuantity = printed};
    }

    /// A stored open order on the table with the given lines.
    SaleDocument openOrder(const QString& id, const QString& tableId, std::vector<SaleLine> lines) {
        // Amounts are calculated after the lines are in place and before saving. Use the returned
        // order from then on, as it is the one the store gave back.
        SaleDocument order = tableOrder(id, tableId);
        order.tableName = QStringLiteral("Table ") + tableId;
        order.details = std::move(lines);
        calculator->calculateAmounts(order);
        return run(store->saveOpen(order));
    }

    // Rethrowing is the way to get at the type behind an exception_ptr. A null pointer and an
    // exception of another type both give nullopt, so comparing with an expected kind fails in
    // either case.
    static std::optional<OrderConflictKind> conflictKind(const std::exception_ptr& error) {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const OrderConflict& conflict) {
            return conflict.kind();
        } catch (...) {
        }
        return std::nullopt;
    }

    std::shared_ptr<LocalTableOrderStore> store;
    // Optional, so a test can reset it to have nobody signed in.
    std::optional<Session> session;
    std::shared_ptr<const OrderCalculator> calculator =
        std::make_shared<const OrderCalculator>(std::make_shared<PromotionEngine>());
    std::optional<CounterOperator> counterOperator;
    std::set<QString> sellerPicked;
    std::shared_ptr<RestaurantController> controller;
    int ids = 0;
};

}  // namespace vyk::test
