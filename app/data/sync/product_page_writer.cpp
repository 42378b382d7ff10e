#include "data/sync/product_page_writer.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "data/local/pos_database.h"
#include "data/sync/product_page_write.h"

namespace vyk {

struct ProductPageWriter::Worker {
    QString path;
    std::chrono::milliseconds lockWait{};
    std::unique_ptr<db::PosDatabase> database;
    /// Read by the caller once the last page handed over is done.
    std::exception_ptr failure;

    void write(const PosIdentity& identity, const std::vector<Product>& products) {
        if (failure) return;
        try {
            if (!database) {
                database = std::make_unique<db::PosDatabase>(path);
                database->waitFirstForLock(lockWait);
                database->open();
            }
            writeProductPage(*database, identity, products);
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

ProductPageWriter::ProductPageWriter(std::shared_ptr<db::PosDatabase> database, std::chrono::milliseconds lockWait)
    : _database(std::move(database)) {
    // The rollback journal would make the screens' reads wait for the
    // writer's transactions: that gains nothing over writing here.
    _elsewhere = _database->isSharedFile() && _database->usesWriteAheadLog();
    if (!_elsewhere) return;
    _worker = std::make_shared<Worker>();
    _worker->path = _database->path();
    _worker->lockWait = lockWait;
    // One thread that stays for the pull: the pages go in one after another.
    _thread.setMaxThreadCount(1);
    _thread.setExpiryTimeout(-1);
}

ProductPageWriter::~ProductPageWriter() {
    if (!_elsewhere) return;
    _last = QtConcurrent::run(&_thread, [worker = _worker] { worker->database.reset(); });
    _thread.waitForDone();
    // A pull that ended early still had pages go in.
    if (_untold) _database->changedElsewhere(productWriteTables());
}

void ProductPageWriter::write(const PosIdentity& identity, std::vector<Product> products) {
    if (!_elsewhere) {
        if (_failure) return;
        try {
            writeProductPage(*_database, identity, products);
        } catch (...) {
            _failure = std::current_exception();
        }
        return;
    }
    _untold = true;
    _last = QtConcurrent::run(
        &_thread, [worker = _worker, identity, products = std::move(products)] { worker->write(identity, products); });
}

QCoro::Task<void> ProductPageWriter::written() {
    if (!_elsewhere) {
        if (_failure) std::rethrow_exception(_failure);
        co_return;
    }
    if (_last.isValid() && !_last.isFinished()) co_await _last;
    // Pages before a failed one are in: the watchers hear of them too.
    if (std::exchange(_untold, false)) _database->changedElsewhere(productWriteTables());
    if (_worker->failure) std::rethrow_exception(_worker->failure);
}

QCoro::Task<void> ProductPageWriter::close() {
    if (!_elsewhere) co_return;
    _last = QtConcurrent::run(&_thread, [worker = _worker] { worker->database.reset(); });
    co_await _last;
}

}  // namespace vyk
