#pragma once

// The counter day terminal's stand-ins for what the screens would show: the
// sale screen, the PIN pad, the shift's start, the invoice-rule gate, the
// finalisation's dialogs, the uploads a save kill arms and the invoice lookup.
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "application/container/provider_container.h"
#include "application/counter/counter_lock_state.h"
#include "application/invoice_rules/invoice_rule_gate.h"
#include "application/invoice_rules/rule_gate_dialog_state.h"
#include "application/orders/invoice_lookup_state.h"
#include "application/orders/order_page_source.h"
#include "application/orders/orders_wiring.h"
#include "application/pay/dialogs/bank_qr_flow.h"
#include "application/pay/dialogs/bank_qr_services.h"
#include "application/pay/dialogs/prepaid_card_state.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/payment_qr/paid_qr_intent_recovery.h"
#include "application/providers/counter_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "application/shift/work_session_guard.h"
#include "application/sale/normal_sale_state.h"
#include "core/sale_uploads.h"
#include "core/work_session_controller.h"
#include "data/sync/sync_events.h"
#include "domain/observable.h"
#include "domain/sale/sale_document.h"
#include "shopday/save_write_kill.h"
#include "ui/screens/pos/widget_sale_completion.h"

namespace vyk::shop_day {

/// The sale screen without widgets: always shown, snack bars kept.
class CounterScreenHost : public NormalSaleHost {
public:
    bool isShown() const override { return true; }
    void showSnackBar(const QString& text) override { snackBars << text; }
    QObject* dialogAnchor() override { return nullptr; }
    void focusSearch() override {}
    void focusQuantity() override {}
    QString searchText() const override { return _search; }
    void setSearchText(const QString& text) override { _search = text; }
    void go(const QString&) override {}
    void push(const QString&) override {}
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> confirm(QString, QString, QString, QString) override { co_return true; }
    bool typing() const override { return false; }

    QStringList snackBars;

private:
    QString _search;
};

/// The lock screen without widgets.
class CounterPadHost : public CounterLockHost {
public:
    void changed() override {}
    void showSnack(const QString&) override {}
    QCoro::Task<ForgotPinOutcome> showForgotPinSheet() override { co_return ForgotPinOutcome::cancelled; }
    void closeWith(std::optional<CounterOperator>) override {}
    void goToSignIn() override {}
};

/// Who takes the counter by PIN: the cashier sells; the manager opens and
/// closes shifts and takes goods back.
enum class Staff { cashier, manager };

const QString kCashierId = QStringLiteral("2024120500020000003");
const QString kManagerId = QStringLiteral("2024120500020000002");

/// The counter's PIN pad: `who` types their PIN on the lock screen's state,
/// online against the store. The cashier's first PIN is temporary: a new one
/// is set, and the profile remembers that it was.
class CounterPad {
public:
    CounterPad(ProviderContainer& container, QString profile) : _c(container), _profile(std::move(profile)) {}

    QCoro::Task<bool> take(Staff who) {
        const QString wanted = who == Staff::manager ? kManagerId : kCashierId;
        const std::optional<CounterOperator>& now = _c.read(counterOperatorNotifierProvider).state();
        if (now && now->userId == wanted) co_return true;
        QStringList pins{QStringLiteral("2222")};
        if (who == Staff::cashier) {
            pins = QFile::exists(marker()) ? QStringList{kCashierPin, QStringLiteral("3333")}
                                           : QStringList{QStringLiteral("3333"), kCashierPin};
        }
        for (const QString& pin : pins) {
            if (co_await type(pin)) break;
        }
        const std::optional<CounterOperator>& taken = _c.read(counterOperatorNotifierProvider).state();
        co_return taken && taken->userId == wanted;
    }

private:
    static inline const QString kCashierPin = QStringLiteral("3939");

    QString marker() const { return QDir(_profile).filePath(QStringLiteral("cashier_pin_set")); }

    /// One PIN on the pad; a temporary one is replaced. True when someone
    /// took the counter.
    QCoro::Task<bool> type(QString pin) {
        CounterPadHost host;
        const bool first = !_c.read(counterOperatorNotifierProvider).state().has_value();
        auto pad = std::make_shared<CounterLockState>(
            _c, host,
            CounterLockState::Options{.mode = first ? CounterLockMode::open : CounterLockMode::switchOperator,
                                      .embedded = false});
        const std::optional<CounterOperator> before = _c.read(counterOperatorNotifierProvider).state();
        co_await pad->start();
        co_await press(*pad, pin);
        if (pad->phase() == CounterPinPhase::newPin) {
            // Written first: a kill after the store took the new PIN must
            // not leave the terminal typing only the old one.
            QFile(marker()).open(QIODevice::WriteOnly);
            co_await press(*pad, kCashierPin);
            co_await press(*pad, kCashierPin);
        }
        pad->close();
        const std::optional<CounterOperator> after = _c.read(counterOperatorNotifierProvider).state();
        if (after && (!before || after->userId != before->userId)) co_return true;
        std::fprintf(stderr, "PIN refused: %s\n", qPrintable(pad->message()));
        co_return false;
    }

    static QCoro::Task<void> press(CounterLockState& pad, QString digits) {
        for (const QChar digit : digits) pad.onDigit(QString(digit));
        QElapsedTimer waited;
        waited.start();
        while (pad.hasCall() && waited.elapsed() < 10000)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }

    ProviderContainer& _c;
    QString _profile;
};

/// The shift dialogs without widgets: the shift opens with the script's cash;
/// the close dialog prints the figures it shows and closes with the expected cash.
class CounterShiftHost : public WorkSessionGuardHost {
public:
    explicit CounterShiftHost(ProviderContainer& container) : _container(container) {}
    bool isShown() const override { return true; }
    void showSnackBar(const QString&) override {}
    QCoro::Task<bool> askToOpenSession() override { co_return true; }
    QCoro::Task<std::optional<Decimal>> askOpeningCash() override { co_return Decimal(500000); }
    QCoro::Task<void> showMessage(QString, QString) override { co_return; }
    QCoro::Task<void> showCloseDialog(WorkSession shift, SessionSummary summary) override {
        std::printf("shift %s %lld %s %s %s %s %s\n", qPrintable(shift.id),
                    static_cast<long long>(summary.invoiceCount), qPrintable(summary.salesAmount.toString()),
                    qPrintable(summary.cash.toString()), qPrintable(summary.bank.toString()),
                    qPrintable(summary.prepaid.toString()), qPrintable(summary.debt.toString()));
        std::fflush(stdout);
        _container.read(workSessionControllerProvider)->close(shift, summary.expectedCash());
        co_return;
    }

private:
    ProviderContainer& _container;
};

/// The invoice-rule gate's dialogs without widgets: the cashier picks the
/// customer the script names when a rule asks for one, types each value a
/// rule wants (a waybill code, a birthday) and confirms every question.
class CounterRuleGateHost : public RuleGateHost {
public:
    explicit CounterRuleGateHost(std::optional<PickedCustomer> customer) : _customer(std::move(customer)) {}

    bool isShown() const override { return true; }
    QCoro::Task<bool> showRuleGateDialog(std::shared_ptr<RuleGateDialogState> state) override {
        for (int round = 0; round < 3 && !state->canContinue(); ++round) {
            for (const RuleGateRow& row : state->rows()) {
                if (row.met || !row.value.isEmpty()) continue;
                switch (row.kind) {
                    case RuleGateRow::Kind::pickCustomer:
                    case RuleGateRow::Kind::pickCustomerForField:
                        co_await state->_pickCustomer();
                        break;
                    case RuleGateRow::Kind::customerField:
                        if (row.field) state->_setCustomerValue(*row.field, valueFor(*row.field));
                        break;
                    case RuleGateRow::Kind::lineInput:
                        if (row.field) state->_setLineValue(row.lineIndex, *row.field, valueFor(*row.field));
                        break;
                    case RuleGateRow::Kind::lineField:
                        break;
                }
            }
            co_await state->_recheck();
        }
        const bool passed = state->canContinue();
        std::printf("rule-gate %s\n", passed ? "passed" : "refused");
        std::fflush(stdout);
        co_return passed;
    }
    QCoro::Task<bool> showRuleConfirmDialog(QStringList, InvoiceRuleDef) override { co_return true; }
    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker() override { co_return _customer; }

private:
    static QString valueFor(const CustomFieldDef& field) {
        if (field.fieldType == u"date") return QStringLiteral("1990-05-17");
        if (field.fieldType == u"number") return QStringLiteral("1");
        return QStringLiteral("GHN%1").arg(QDateTime::currentMSecsSinceEpoch() % 1000000);
    }

    std::optional<PickedCustomer> _customer;
};

/// The screens' sale completion with its dialogs answered from the script;
/// every step behind a dialog (assembly, the debt limit, the QR intent, the
/// save, the receipt, the claim) is the application's own.
class CounterCompletion : public WidgetSaleCompletion {
public:
    CounterCompletion(ProviderContainer& container, CounterPad& pad)
        : WidgetSaleCompletion(container), _c(container), _pad(pad) {}

    /// The payment dialog's answer for the sale being paid.
    std::optional<PaymentOutcome> payment;
    std::optional<PickedCustomer> customer;

    /// No shift open: the manager takes the counter, opens one, and gives
    /// the counter back to the cashier.
    QCoro::Task<bool> ensureWorkSessionOpen(SaleScreenHost&) override {
        CounterShiftHost host(_c);
        if (_c.read(workSessionControllerProvider)->current()) co_return co_await ::vyk::ensureWorkSessionOpen(host, _c);
        const std::optional<CounterOperator> seller = _c.read(counterOperatorNotifierProvider).state();
        const bool manager = co_await _pad.take(Staff::manager);
        const bool open = manager && co_await ::vyk::ensureWorkSessionOpen(host, _c);
        if (seller && seller->userId == kCashierId) co_await _pad.take(Staff::cashier);
        co_return open;
    }
    /// The application's gate, its dialogs answered as the script says.
    QCoro::Task<std::optional<SaleDocument>> passCartInvoiceRules(SaleScreenHost&, SaleDocument document,
                                                                  CartCustomerPick pickCustomer,
                                                                  std::function<void()> onChanged) override {
        CounterRuleGateHost gate(customer);
        const QString id = document.id;
        co_return co_await ::vyk::passCartInvoiceRules(gate, _c, id, onChanged, pickCustomer);
    }
    QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleScreenHost&, SaleDocument,
                                                                 std::optional<PaymentMethod>) override {
        co_return payment;
    }
    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker(SaleScreenHost&) override { co_return customer; }

    /// The dynamic QR as its dialog follows it, without the dialog: the
    /// store's active settings, a new intent, then the flow until it answers.
    QCoro::Task<std::optional<bool>> showBankQrDialog(SaleScreenHost&, SaleDocument& document, Decimal amount,
                                                      bool) override {
        if (document.paidQrIntentId) co_return true;
        BankQrServices services = BankQrServices::fromContainer(_c);
        const std::optional<PaymentQrActiveSettings> settings = co_await bankQrSettings(services);
        if (!settings || !services.gateway) co_return false;
        std::optional<PaymentQrIntent> intent;
        try {
            intent = co_await createQrIntentWithin(services.gateway, qrIntentAmount(amount), services.locationId,
                                                   bankQrPosToken(document, services.deviceName),
                                                   bankQrReference(document), services.createLimit);
        } catch (...) {
        }
        if (!intent) co_return false;
        services.closeDelay = std::chrono::milliseconds(0);
        services.pollPeriod = std::chrono::milliseconds(50);
        const BankQrFlow::Setup setup = bankQrFlowSetup(services, document, amount, settings);
        auto flow = std::make_shared<BankQrFlow>(setup, *intent);
        flow->start();
        // The customer pays within a few polls; one who does not is let go.
        // Each change of the flow is looked at as it comes.
        QElapsedTimer waited;
        waited.start();
        while (!flow->result() && waited.elapsed() < 5000) {
            const auto left = std::chrono::milliseconds(std::max<qint64>(1, 5000 - waited.elapsed()));
            co_await qCoro(flow.get(), &BankQrFlow::changed, left);
        }
        const bool answer = flow->result() ? *flow->result() : co_await flow->abandon();
        if (answer) document.paidQrIntentId = flow->paidIntentId();
        co_return answer;
    }

    /// Reports each refusal of the debt limit.
    QCoro::Task<std::optional<QString>> loanLimitError(SaleDocument document) override {
        std::optional<QString> refusal = co_await WidgetSaleCompletion::loanLimitError(document);
        if (refusal) {
            std::printf("debt-refused %s %s %s\n", qPrintable(document.id), qPrintable(document.customerId),
                        qPrintable(document.loanAmount.toString()));
            std::fflush(stdout);
        }
        co_return refusal;
    }

    /// Reports each sale once its transaction is done, before the verdict
    /// and the receipt.
    QCoro::Task<QStringList> finalizeSale(SaleDocument& document, std::function<void()> saved,
                                          std::function<void(QString)> rejected,
                                          std::optional<ReceiptChoice> printChoice) override {
        SaleDocument* paid = &document;
        const std::function<void()> reported = [paid, saved] {
            const SaleDocument& d = *paid;
            std::printf("committed %s %s %d %s %s %s %s %s\n", qPrintable(d.id), qPrintable(d.amount.toString()),
                        static_cast<int>(d.details.size()), qPrintable(d.cashAmount.toString()),
                        qPrintable(d.paymentByBank.toString()), qPrintable(d.paymentByPrepaid.toString()),
                        qPrintable(d.loanAmount.toString()), qPrintable(d.sessionId.isEmpty() ? "-" : d.sessionId));
            std::fflush(stdout);
            if (saved) saved();
        };
        co_return co_await WidgetSaleCompletion::finalizeSale(document, reported, rejected, printChoice);
    }

private:
    ProviderContainer& _c;
    CounterPad& _pad;
};

/// The scripted sale being made, and the one whose save is killed at its
/// n-th write (from SHOP_DAY_SAVE_KILL).
int currentSale = 0;
struct SaveKill {
    int sale = 0;
    int nth = 0;
};
SaveKill saveKill;

/// The application's uploads, with the save of the planned sale armed to
/// be killed inside its transaction.
class ArmedUploads : public SaleUploads {
public:
    explicit ArmedUploads(std::shared_ptr<SaleUploads> inner) : _inner(std::move(inner)) {}

    void enqueueInvoice(SaleDocument& document, const LocalWrite& localWrite) override {
        const bool armed = saveKill.sale > 0 && saveKill.sale == currentSale;
        if (armed) {
            const QString id = document.id;
            test::SaveWriteKill::arm(saveKill.nth, [id] {
                std::printf("saving %s\n", qPrintable(id));
                std::fflush(stdout);
            });
            saveKill = {};
        }
        try {
            _inner->enqueueInvoice(document, localWrite);
        } catch (...) {
            if (armed) test::SaveWriteKill::disarm();
            throw;
        }
        if (armed) {
            // Fewer writes than the kill's number: killed right after the
            // commit instead, before anyone hears the sale was saved.
            test::SaveWriteKill::disarm();
            std::printf("saving %s\n", qPrintable(document.id));
            std::fflush(stdout);
            std::raise(SIGKILL);
        }
    }
    void enqueueOrder(SaleDocument& document, const LocalWrite& localWrite) override {
        _inner->enqueueOrder(document, localWrite);
    }
    void enqueueInvoiceDelete(SaleDocument& document, const LocalWrite& localWrite) override {
        _inner->enqueueInvoiceDelete(document, localWrite);
    }
    void enqueueSessionOpen(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) override {
        _inner->enqueueSessionOpen(shiftId, amount, localWrite);
    }
    void enqueueSessionClose(const QString& shiftId, const QString& amount, const LocalWrite& localWrite) override {
        _inner->enqueueSessionClose(shiftId, amount, localWrite);
    }
    Observable<InvoiceCodeAdopted> invoiceCodeAdopted() override { return _inner->invoiceCodeAdopted(); }

private:
    std::shared_ptr<SaleUploads> _inner;
};

/// The invoice lookup dialog without widgets.
class CounterLookupHost : public InvoiceLookupHost {
public:
    bool isShown() const override { return true; }
    void snack(const QString& text) override { snacks << text; }
    void showProgress() override {}
    void hideProgress() override {}
    void deliver(const SaleDocument& document) override { delivered = document; }

    QStringList snacks;
    std::optional<SaleDocument> delivered;
};

/// The code the manager types into the lookup next.
QString lookupCode;

/// The lookup dialog as the manager uses it: the code typed, Find, the row
/// that carries the code chosen.
QCoro::Task<std::optional<SaleDocument>> lookUpInvoice(ProviderContainer* c) {
    CounterLookupHost host;
    InvoiceLookupState state(ordersServicesOf(*c, kOrdersUiLogTag), host, LookupMode::invoices);
    const QString code = lookupCode;
    co_await state.find(code);
    const std::shared_ptr<OrderPageSource> results = state.results();
    if (!results) co_return std::nullopt;
    for (const SaleDocument& row : results->rows(0, results->count())) {
        if (row.code && row.code->compare(code, Qt::CaseInsensitive) == 0) {
            co_await state.confirm(row);
            co_return host.delivered;
        }
    }
    std::fprintf(stderr, "lookup of %s found nothing: %s\n", qPrintable(code),
                 qPrintable(host.snacks.join(QStringLiteral(" | "))));
    co_return std::nullopt;
}


}  // namespace vyk::shop_day
