/*
 * Pushes locally changed customers to the server, one run per database. pushDirty takes the hub's
 * push token, lets run do the work and gives the token back however run ended. run picks the dirty
 * rows, checks the connection, then sends them batch by batch and writes each batch's answers to
 * the store before the next one goes out. Both answer with a CustomerPushResult, so a failure
 * inside run reaches the caller as a result value.
 */
#include "data/sync/customer_uploader.h"
#include "domain/exception_text.h"

#include <algorithm>
#include <exception>
#include <map>
#include <vector>

#include "data/local/customer_upload_store.h"
#include "data/local/pos_database.h"
#include "data/remote/http_error.h"
#include "data/repositories/local_customer_repository.h"
#include "data/sync/sync_hub.h"
#include "domain/gateway/customer_upload_gateway.h"
#include "domain/gateway/util_gateway.h"
#include "domain/log.h"

namespace vyk {

namespace {

// Rethrows the stored exception to get its type back; whatever is not an HttpError counts as not
// offline.
bool isOfflineError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& httpError) {
        return httpError.isOffline();
    } catch (...) {
        return false;
    }
}

}  // namespace

CustomerUploader::CustomerUploader(Dependencies dependencies) : _deps(std::move(dependencies)) {}

QCoro::Task<CustomerPushResult> CustomerUploader::pushDirty(int maxBatches, std::optional<QStringList> onlyIds) {
    // The frame keeps this object and the database alive while it runs.
    auto self = shared_from_this();
    auto database = _deps.database;
    SyncHub& hub = SyncHub::of(*database);
    const std::uint64_t token = hub.beginCustomerPush();
    if (token == 0) co_return CustomerPushResult::busyResult();
    CustomerPushResult result = CustomerPushResult::offlineResult();
    try {
        result = co_await run(maxBatches, std::move(onlyIds));
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("sync"), QStringLiteral("customer push failed"), QString::fromUtf8(error.what()));
    } catch (...) {
        log::warn(QStringLiteral("sync"), QStringLiteral("customer push failed"), QStringLiteral("unknown error"));
    }
    // Reached after a throw too, as both handlers fall through; a token kept here would leave
    // later pushes busy.
    hub.endCustomerPush(token);
    co_return result;
}

QCoro::Task<CustomerPushResult> CustomerUploader::run(int maxBatches, std::optional<QStringList> onlyIds) {
    const PosIdentity identity = _deps.identityOf();
    if (identity.accountId.isEmpty()) co_return CustomerPushResult::idleResult();
    db::CustomerUploadStore store(*_deps.database);
    // Widened before multiplying; 5 batches allow 500 rows, and 0 or less still allows 100.
    const std::int64_t limit = std::int64_t{kBatchSize} * std::max(maxBatches, 1);
    const std::vector<db::Customer> candidates = store.dirtyCustomers(onlyIds, limit);
    // Settled before the ping, so a run with nothing to send costs no request.
    if (candidates.empty()) co_return CustomerPushResult::idleResult();
    if (!(co_await _deps.util->ping())) co_return CustomerPushResult::offlineResult();

    // With 250 candidates the ranges are 0 to 100, 100 to 200 and 200 to 250, the end excluded.
    for (std::size_t start = 0; start < candidates.size(); start += kBatchSize) {
        const std::size_t end = std::min(candidates.size(), start + kBatchSize);
        std::vector<Customer> batch;
        batch.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) {
            Customer customer = LocalCustomerRepository::fromRow(candidates[i]);
            customer.imageData.reset();
            customer.isDefault = false;
            batch.push_back(std::move(customer));
        }
        std::map<QString, CustomerUploadResult> answers;
        std::exception_ptr failure;
        try {
            answers = co_await _deps.gateway->createCustomers(identity, std::move(batch));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            log::warn(QStringLiteral("sync"), QStringLiteral("customer batch push failed"), exceptionText(failure));
            // A failed batch ends the run: its rows and those after it keep their state, with no
            // refusal counted, while batches already answered stay recorded.
            co_return isOfflineError(failure) ? CustomerPushResult::offlineResult() : CustomerPushResult::doneResult();
        }
        for (std::size_t i = start; i < end; ++i) {
            const QString& id = candidates[i].customerId;
            const auto answer = answers.find(id);
            // A customer the server left out of its answers is treated as an error, not as
            // accepted.
            const CustomerUploadStatus status =
                answer == answers.end() ? CustomerUploadStatus::error : answer->second.status;
            switch (status) {
                case CustomerUploadStatus::created:
                case CustomerUploadStatus::exists:
                    store.markCustomerSynced(id);
                    break;
                case CustomerUploadStatus::idConflict:
                    // Only the id changes here; the row is not marked synced, since the server has
                    // not taken this customer.
                    store.reassignCustomerId(id, _deps.genId(identity.accountNo));
                    break;
                case CustomerUploadStatus::invalid:
                case CustomerUploadStatus::error:
                    store.markCustomerSyncError(id);
                    break;
            }
        }
    }
    co_return CustomerPushResult::doneResult();
}

}  // namespace vyk
