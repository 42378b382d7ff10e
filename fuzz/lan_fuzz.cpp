// libFuzzer target of the LAN order server's router: method, path, query,
// peer and body all come from the input; every request gets a reply with a
// status, never a crash or an exception, and a refused peer never reaches
// the store. The store is a real one over a scratch database file, without
// an upload engine (a paid order is refused as the server would refuse it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "lan/lan_router.h"
#include "lan/local_table_order_store.h"

using namespace vyk;

namespace {

struct LanFuzzWorld {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<LocalTableOrderStore> store;
    std::unique_ptr<LanRouter> router;

    LanFuzzWorld() {
        if (!dir.isValid()) std::abort();
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        store = std::make_shared<LocalTableOrderStore>(
            database, nullptr, []() -> QCoro::Task<std::int64_t> { co_return 7; }, QStringLiteral("X"),
            QStringLiteral("L"));
        router = std::make_unique<LanRouter>(
            store, LanPeerPolicy({{QHostAddress(QStringLiteral("127.0.0.1")), 8}}));
    }
};

// Splits the input at its first three newlines: method, path, query
// ("k=v&k=v"), then the body; the first byte picks a trusted or a refused peer.
LanRequest lanFuzzRequest(const QByteArray& input) {
    LanRequest request;
    const bool trusted = input.isEmpty() || (static_cast<unsigned char>(input[0]) & 1) == 0;
    request.peer = QHostAddress(trusted ? QStringLiteral("127.0.0.1") : QStringLiteral("10.1.2.3"));
    QList<QByteArray> parts;
    qsizetype at = input.isEmpty() ? 0 : 1;
    for (int i = 0; i < 3; ++i) {
        const qsizetype end = input.indexOf('\n', at);
        if (end < 0) break;
        parts.append(input.mid(at, end - at));
        at = end + 1;
    }
    request.method = parts.value(0, "GET");
    request.path = parts.value(1, "/orders");
    for (const QByteArray& pair : parts.value(2).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        request.query.append({QString::fromUtf8(pair.left(eq < 0 ? pair.size() : eq)),
                              QString::fromUtf8(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
    }
    request.body = input.mid(at);
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "lan_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static LanFuzzWorld world;
    const LanRequest request =
        lanFuzzRequest(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const LanReply reply = world.router->route(request, 7);
    if (reply.status < 100 || reply.status > 599) std::abort();
    if (!world.router->allows(request.peer) && reply.status < 400) std::abort();
    return 0;
}
