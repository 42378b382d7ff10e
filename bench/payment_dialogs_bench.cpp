// The payment dialogs' hot paths, offscreen: the cash dialog over a 200-line
// sale built and first painted (goal: under 16 ms), a typed digit repainted
// (goal: under 2 ms), the staff picker over 1 000 and 2 000 staff listed and
// resolved (goal: under 1 ms, and 2 000 within 2.2x of 1 000), and a QR
// countdown tick repainting the status line only (goal: under 1 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <cstdlib>

#include "application/pay/dialogs/bank_qr_flow.h"
#include "application/pay/dialogs/salesperson_choices.h"
#include "domain/sale/sale_document.h"
#include "ui/widgets/pay_amount_widgets.h"
#include "ui/widgets/payment_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "bench_app.h"

namespace payment_dialogs_bench {

namespace {

using namespace vyk;

SaleDocument saleOf200Lines() {
    SaleDocument document;
    document.id = QStringLiteral("D1");
    document.customerId = QStringLiteral("C1");
    for (int i = 0; i < 200; ++i) {
        SaleLine line;
        line.id = QString::number(i);
        line.reductionAmount = Decimal(100);
        document.details.push_back(line);
    }
    document.totalAmount = Decimal(2000000);
    document.reductionAmount = Decimal(50000);
    document.preTaxAmount = Decimal(1930000);
    document.taxAmount = Decimal(193000);
    document.amount = Decimal(2123000);
    return document;
}

void BM_CashDialogBuiltAndPainted(benchmark::State& state) {
    vyk::bench::benchApplication();
    const SaleDocument document = saleOf200Lines();
    PaymentDialogServices services;
    for (auto _ : state) {
        V1DialogRoute route;
        QWidget* dialog = makeMethodPaymentPanel(route, services, document, PaymentMethod::cash);
        dialog->resize(dialog->sizeHint());
        benchmark::DoNotOptimize(dialog->grab());
        delete dialog;
    }
}
BENCHMARK(BM_CashDialogBuiltAndPainted)->Unit(benchmark::kMillisecond);

void BM_TypedDigitRepainted(benchmark::State& state) {
    vyk::bench::benchApplication();
    const SaleDocument document = saleOf200Lines();
    PaymentDialogServices services;
    V1DialogRoute route;
    std::unique_ptr<QWidget> dialog(makeMethodPaymentPanel(route, services, document, PaymentMethod::cash));
    dialog->resize(dialog->sizeHint());
    dialog->grab();
    auto* field = dialog->findChild<PayAmountField*>(QStringLiteral("payAmountField"));
    QPixmap canvas(field->size());
    int i = 0;
    for (auto _ : state) {
        // Backspace and a digit in turn, so the field never grows without end.
        const bool digit = (i++ % 2) == 0;
        QKeyEvent key(QEvent::KeyPress, digit ? Qt::Key_5 : Qt::Key_Backspace, Qt::NoModifier,
                      digit ? QStringLiteral("5") : QString());
        QApplication::sendEvent(dialog.get(), &key);
        field->render(&canvas);
    }
}
BENCHMARK(BM_TypedDigitRepainted)->Unit(benchmark::kMicrosecond);

std::vector<StaffUser> staffOf(int count) {
    std::vector<StaffUser> staff;
    staff.reserve(count);
    for (int i = 0; i < count; ++i)
        staff.push_back(StaffUser{.userId = QString::number(1000 + i),
                                  .userName = QStringLiteral("user%1").arg(i),
                                  .fullName = QStringLiteral("Nhân viên %1").arg(i),
                                  .userType = QStringLiteral("2"),
                                  .dispStatus = QStringLiteral("1")});
    return staff;
}

void BM_StaffListedAndResolved(benchmark::State& state) {
    const std::vector<StaffUser> staff = staffOf(int(state.range(0)));
    // The wanted seller is the last one, so resolving walks the whole list.
    const SalespersonChoices::Wanted wanted{{}, {}, QString::number(1000 + state.range(0) - 1), QStringLiteral("x")};
    for (auto _ : state) {
        SalespersonChoices choices;
        choices.rebuild(wanted, staff);
        benchmark::DoNotOptimize(choices.resolveSelected());
        benchmark::DoNotOptimize(choices.takeDefaultReport());
    }
}
BENCHMARK(BM_StaffListedAndResolved)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_CountdownTickRepaintsTheStatusLine(benchmark::State& state) {
    vyk::bench::benchApplication();
    PaymentQrIntent intent;
    intent.intentId = QStringLiteral("I1");
    intent.status = PaymentQrStatus::pending;
    intent.amount = 95000;
    intent.expiresAt = DateTime::now().addSeconds(600);
    BankQrFlow::Setup setup;
    setup.amountDue = Decimal(95000);
    BankQrFlow flow(setup, intent);  // not started: the tick alone is measured
    QLabel status;
    status.resize(400, 24);
    QPixmap canvas(status.size());
    for (auto _ : state) {
        status.setText(flow.statusLine().text);
        status.render(&canvas);
    }
}
BENCHMARK(BM_CountdownTickRepaintsTheStatusLine)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace payment_dialogs_bench
