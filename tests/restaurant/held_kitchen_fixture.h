#pragma once

#include <chrono>
#include <optional>

#include <QString>
#include <QStringList>

#include "screen_fixture.h"

namespace vyk::test {

/// The restaurant screen printing to kitchen printers on 127.0.0.x that may
/// hold a job open (a slow or paper-out printer) until the test releases it.
class HeldKitchenFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        params->printKitchen = true;
        // A held printer keeps the job open until it is released.
        TcpPrintTimeouts patient;
        patient.linger = std::chrono::seconds(30);
        KitchenPrintService::setRoutedTimeouts(patient);
    }
    void TearDown() override {
        KitchenPrintService::setPrintedListener(nullptr);
        KitchenPrintService::setRoutedTimeouts({});
        ScreenFixture::TearDown();
    }

    /// Routes every dish of `lineIds` (products "P-" + id) to the printer
    /// `printerId` at `address`.
    void routeDishesTo(const QString& address, const QStringList& lineIds, const QString& printerId = QStringLiteral("K"),
                       const QString& printerName = QStringLiteral("Kitchen")) {
        for (const QString& line : lineIds) {
            routes.push_back(ProductPrinter{.printerId = printerId,
                                            .printerName = printerName,
                                            .ipAddress = address,
                                            .paperSize = QStringLiteral("K80"),
                                            .productId = QStringLiteral("P-") + line});
        }
    }

    /// The line `lineId` of the order stored for `tableId`, if both are there.
    std::optional<SaleLine> storedLine(const QString& tableId, const QString& lineId) {
        const auto stored = run(store->findOpenByTable(tableId));
        if (!stored) return std::nullopt;
        for (const SaleLine& line : stored->details)
            if (line.id == lineId) return line;
        return std::nullopt;
    }
};

}  // namespace vyk::test
