#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QThreadPool>

#include "domain/catalog/product.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// Writes the pages of a product pull, one transaction each, in the order
/// they are handed over. A database file with a write-ahead log is written on
/// a thread and a connection of its own, so the screens keep running while a
/// page goes in (some 10 to 50 ms each); its watchers hear of the pages when
/// `written` has seen them in. Any other database (in memory, or with the
/// rollback journal, whose readers would wait for that connection) is
/// written here, as each page is handed over.
///
/// A page written elsewhere waits its turn at the write lock: the screens'
/// transactions let it in before their next one, so a stream of them never
/// keeps it out, and they wait for one page at most. A lock held for longer
/// than the wait given (another program holding the file) fails the page.
///
/// After a page fails nothing more is written: the pages after it would
/// stand without it.
class ProductPageWriter {
public:
    /// How long a page written elsewhere waits for the write lock.
    static constexpr std::chrono::milliseconds kLockWait{20000};

    explicit ProductPageWriter(std::shared_ptr<db::PosDatabase> database,
                               std::chrono::milliseconds lockWait = kLockWait);
    /// Waits for the page being written, then closes the connection.
    ~ProductPageWriter();
    ProductPageWriter(const ProductPageWriter&) = delete;
    ProductPageWriter& operator=(const ProductPageWriter&) = delete;

    /// Whether the pages go in on a thread of their own.
    bool writesElsewhere() const { return _elsewhere; }
    /// Hands a page over; it is written after those handed before.
    void write(const PosIdentity& identity, std::vector<Product> products);
    /// Ends when every page handed over is in and the database's watchers
    /// were told; throws the error of the page that failed.
    QCoro::Task<void> written();
    /// Waits for the pages handed over and closes the connection on its
    /// thread (the destructor would wait on the caller's).
    QCoro::Task<void> close();

private:
    /// The writing side, used on the writer's thread only.
    struct Worker;

    std::shared_ptr<db::PosDatabase> _database;
    bool _elsewhere = false;
    std::shared_ptr<Worker> _worker;
    QThreadPool _thread;
    QFuture<void> _last;
    /// Pages handed over since `written` last told the watchers.
    bool _untold = false;
    std::exception_ptr _failure;  ///< of a page written here
};

}  // namespace vyk
