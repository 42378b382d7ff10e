// Whether a paid sale's receipt prints, and where; and the print step runner.
#include <gtest/gtest.h>

#include <stdexcept>

#include "application/pay/receipt_print_decision.h"
#include "support/fake_event_loop.h"

namespace vyk::test {
namespace {

TEST(ReceiptPrintRouteTest, DecisionTable) {
    struct Case {
        const char* name;
        ReceiptPrintFacts facts;
        ReceiptPrintRoute route;
    };
    // The values are passed by position, and six of them are bools, so a swap still compiles; keep
    // this order equal to the fields of ReceiptPrintFacts.
    const auto facts = [](std::optional<ReceiptChoice> choice, bool loaded, bool afterPay, bool autoQr, bool byQr,
                          bool sheet, bool configured) {
        return ReceiptPrintFacts{choice, loaded, afterPay, autoQr, byQr, sheet, configured};
    };
    const auto print = ReceiptChoice::print;
    const auto noPrint = ReceiptChoice::noPrint;
    // An empty choice stands for a sale where no dialog asked. With settings loaded and a printer
    // configured, afterPay then decides: true gives thermal, false gives skip.
    const std::optional<ReceiptChoice> none;
    // A noPrint choice still prints when autoQr and byQr are both true, but is skipped when byQr
    // is false. With configured false, a chosen print still routes to thermal while an empty
    // choice is skipped.
    const Case cases[] = {
        {"print chosen, settings missing", facts(print, false, false, false, false, false, true),
         ReceiptPrintRoute::settingsNotLoaded},
        {"no dialog, settings missing", facts(none, false, true, false, false, false, true), ReceiptPrintRoute::skip},
        {"no print chosen", facts(noPrint, true, true, false, false, false, true), ReceiptPrintRoute::skip},
        {"no print chosen, paid by QR with auto-print", facts(noPrint, true, false, true, true, false, true),
         ReceiptPrintRoute::thermal},
        {"auto-print on, no QR", facts(noPrint, true, false, true, false, false, true), ReceiptPrintRoute::skip},
        {"no dialog, print after payment", facts(none, true, true, false, false, false, true),
         ReceiptPrintRoute::thermal},
        {"no dialog, setting off", facts(none, true, false, false, false, false, true), ReceiptPrintRoute::skip},
        {"A4 paper", facts(print, true, false, false, false, true, false), ReceiptPrintRoute::sheet},
        {"thermal not configured, not asked", facts(none, true, true, false, false, false, false),
         ReceiptPrintRoute::skip},
        {"thermal not configured, asked", facts(print, true, false, false, false, false, false),
         ReceiptPrintRoute::thermal},
    };
    for (const Case& c : cases) EXPECT_EQ(receiptPrintRoute(c.facts), c.route) << c.name;
}

TEST(RunPrintStepTest, AThrowingStepBecomesAPrintErrorLine) {
    const auto failed = awaitTask(runPrintStep(
        []() -> QCoro::Task<std::optional<QString>> {
            throw std::runtime_error("printer offline");
            // Never reached, but co_return makes the lambda a coroutine, so the throw is delivered
            // through the task instead of escaping from the call itself.
            co_return std::nullopt;
        },
        AppLanguage::En, QStringLiteral("receipt")));
    ASSERT_TRUE(failed.value);
    EXPECT_EQ(*failed.value, QStringLiteral("Print error: printer offline"));

    // The prefix follows the language; the exception text is passed through untranslated.
    const auto french = awaitTask(runPrintStep(
        []() -> QCoro::Task<std::optional<QString>> {
            throw std::runtime_error("x");
            co_return std::nullopt;
        },
        AppLanguage::Fr, QStringLiteral("receipt")));
    EXPECT_EQ(french.value->value_or(QString()), QStringLiteral("Erreur d’impression: x"));

    const auto skipped = awaitTask(runPrintStep(
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, AppLanguage::En,
        QStringLiteral("receipt")));
    // Two optionals are nested here: the outer one is set when the task gave a result, the inner
    // one is empty when the step had no line to show.
    ASSERT_TRUE(skipped.value);
    EXPECT_FALSE(skipped.value->has_value());
}

}  // namespace
}  // namespace vyk::test
