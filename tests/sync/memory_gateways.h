/*
 * A save is recorded first, then takes the next scripted answer if one is queued, and reaches the
 * keep-once store only when the script is empty. The order and invoice gateways wait at the gate
 * before they save, so a held save is not yet in the record or the store. Members are public: a
 * test fills them before a call and reads them after it. There is no locking, so tests and
 * coroutines must share one thread.
 */
#pragma once

// In-memory gateways for the upload engine's tests: a server that keeps each
// document once by its code (a repeated save answers with the stored copy),
// scripted answers for single calls, and gates that hold a call until the
// test opens them.

#include <QCoro/QCoroTask>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "data/sync/sync_wake.h"
#include "domain/gateway/customer_upload_gateway.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/gateway/pos_session_gateway.h"
#include "domain/gateway/util_gateway.h"
#include "domain/sale/sale_document.h"

namespace vyk::test {

/// Holds calls until opened; open gates let every call through.
class Gate {
public:
    void close() { _open = false; }
    void open() {
        _open = true;
        for (auto& wake : _waiting) wake->poke();
    }
    bool isOpen() const { return _open; }
    // A held call counts until it has resumed and removed itself, so the number may not drop the
    // moment the gate opens.
    int waiting() const { return static_cast<int>(_waiting.size()); }

    QCoro::Task<void> pass() {
        if (_open) co_return;
        // Every held call gets a wake of its own, owned by both this frame and the list. The loop
        // checks the flag again after a wake, so a gate closed in the meantime keeps holding the
        // call.
        auto wake = std::make_shared<SyncWake>();
        _waiting.push_back(wake);
        while (!_open) co_await *wake;
        std::erase(_waiting, wake);
    }

private:
    // Starts open, so a test that never touches the gate is not held up.
    bool _open = true;
    std::vector<std::shared_ptr<SyncWake>> _waiting;
};

/// A scripted answer: a result, or an error thrown by the call.
using Answer = std::function<SaveResult(const SaleDocument&)>;

inline Answer refuse(QString message, bool retriable = true) {
    return [message, retriable](const SaleDocument&) {
        return SaveResult{.ok = false, .message = message, .retriable = retriable};
    };
}
template <typename E>
Answer raise(E error) {
    // The return type must be spelled out: a body that only throws would be deduced as void and
    // would not fit Answer.
    return [error](const SaleDocument&) -> SaveResult { throw error; };
}

/// Documents kept by code, each once; the remote id is "R-" and the code.
class MemoryDocuments {
public:
    std::deque<Answer> script;               ///< used before the standing behaviour
    std::map<QString, QString> renameCodes;  ///< local code → the code the server gives
    std::map<QString, SaleDocument> stored;  ///< by the code the server keeps
    // Holds repeats too, and documents whose scripted answer refused or threw.
    std::vector<SaleDocument> calls;
    Gate gate;

    SaveResult save(const SaleDocument& document) {
        calls.push_back(document);
        if (!script.empty()) {
            // Taken off the queue before it runs, so an answer that throws is still used up and
            // the next save gets the one after it.
            Answer answer = std::move(script.front());
            script.pop_front();
            return answer(document);
        }
        const QString local = document.code.value_or(document.id);
        const auto renamed = renameCodes.find(local);
        // With renameCodes holding A1 → B1, a document coded A1 is kept under B1 with remote id
        // "R-B1". Saving A1 again maps to B1 again and finds that copy.
        const QString code = renamed == renameCodes.end() ? local : renamed->second;
        auto it = stored.find(code);
        // The first copy wins: a later save with changed content gets the old ids back and leaves
        // the stored document as it was.
        if (it == stored.end()) {
            SaleDocument copy = document;
            copy.code = code;
            copy.remoteId = QStringLiteral("R-") + code;
            it = stored.emplace(code, copy).first;
        }
        return SaveResult{.ok = true, .remoteId = it->second.remoteId, .remoteCode = it->second.code};
    }
};

class MemoryInvoiceGateway : public InvoiceGateway {
public:
    MemoryDocuments documents;
    std::vector<QString> deleted;
    std::vector<QString> lookedUp;

    QCoro::Task<SaveResult> saveInvoiceWithLog(PosIdentity, SaleDocument invoice) override {
        co_await documents.gate.pass();
        co_return documents.save(invoice);
    }
    QCoro::Task<void> deleteInvoice(PosIdentity, QString invoiceId) override {
        // Only notes the id. The document stays in the store, so a lookup by code still finds it.
        deleted.push_back(invoiceId);
        co_return;
    }
    QCoro::Task<std::optional<SaleDocument>> getInvoiceByCode(PosIdentity, QString invoiceCode) override {
        lookedUp.push_back(invoiceCode);
        // Searches by the server's code, so a renamed document is not found under its local one.
        const auto it = documents.stored.find(invoiceCode);
        if (it == documents.stored.end()) co_return std::nullopt;
        co_return it->second;
    }
    QCoro::Task<std::vector<SaleDocument>> searchInvoices(PosIdentity, DateTime, DateTime,
                                                          InvoiceSearchFilter) override {
        // The period and the filter are ignored: all stored documents come back, in the order of
        // their codes.
        std::vector<SaleDocument> all;
        for (const auto& [code, document] : documents.stored) all.push_back(document);
        co_return all;
    }
};

class MemoryOrderGateway : public OrderGateway {
public:
    MemoryDocuments documents;
    std::deque<Answer> cancelScript;
    std::vector<SaleDocument> cancelled;

    QCoro::Task<SaveResult> saveOrderWithLog(PosIdentity, SaleDocument order) override {
        co_await documents.gate.pass();
        co_return documents.save(order);
    }
    QCoro::Task<SaveResult> cancelOrder(PosIdentity, SaleDocument order) override {
        // Cancelling neither waits at the gate nor changes the stored order; it is recorded even
        // if the scripted answer throws.
        cancelled.push_back(order);
        if (!cancelScript.empty()) {
            Answer answer = std::move(cancelScript.front());
            cancelScript.pop_front();
            co_return answer(order);
        }
        co_return SaveResult::success();
    }
    QCoro::Task<std::optional<SaleDocument>> getOrderByCode(PosIdentity, QString) override { co_return std::nullopt; }
    QCoro::Task<std::vector<SaleDocument>> searchOrders(PosIdentity, DateTime, DateTime, OrderSearchFilter) override {
        std::vector<SaleDocument> all;
        for (const auto& [code, document] : documents.stored) all.push_back(document);
        co_return all;
    }
};

class MemoryUtilGateway : public UtilGateway {
public:
    bool online = true;
    int pings = 0;
    Gate gate;
    QCoro::Task<bool> ping() override {
        // Counted before the gate, so a held ping already shows. The online flag is read after it,
        // so a test can change the answer while the ping waits.
        ++pings;
        co_await gate.pass();
        co_return online;
    }
};

class MemorySessionGateway : public PosSessionGateway {
public:
    std::deque<SaveResult> script;
    std::vector<QString> opened;
    std::vector<QString> closed;
    QCoro::Task<SaveResult> startSession(PosIdentity, QString openingAmount) override {
        opened.push_back(openingAmount);
        co_return next();
    }
    QCoro::Task<SaveResult> finishSession(PosIdentity, QString amount) override {
        closed.push_back(amount);
        co_return next();
    }

private:
    // Start and finish draw from the same script, so results are used in call order, whichever of
    // the two is called.
    SaveResult next() {
        if (script.empty()) return SaveResult::success();
        SaveResult result = script.front();
        script.pop_front();
        return result;
    }
};

}  // namespace vyk::test
