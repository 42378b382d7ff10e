// libFuzzer target of the LAN client's reply reader: the bytes a peer sends
// back, cut into pieces where the input says. Whatever arrives, the reader
// ends in one state and stays there, never holds more than its caps, and a
// reply it calls done has a status of three digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lan/lan_http_reply_reader.h"

using namespace vyk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte: a HEAD request or not; the second: the size of the pieces.
    const bool head = (data[0] & 1) != 0;
    const std::size_t piece = 1 + data[1] % 64;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    LanHttpReplyReader reader(head);
    LanHttpReplyReader::State state = LanHttpReplyReader::State::reading;
    for (qsizetype at = 0; at < bytes.size(); at += static_cast<qsizetype>(piece)) {
        const LanHttpReplyReader::State before = state;
        state = reader.feed(bytes.sliced(at, std::min<qsizetype>(static_cast<qsizetype>(piece), bytes.size() - at)));
        // A failed reply stays failed.
        if (before == LanHttpReplyReader::State::failed && state != before) std::abort();
    }
    if (state == LanHttpReplyReader::State::reading) state = reader.finish();
    if (state != reader.state()) std::abort();
    if (reader.body().size() > LanHttpReplyReader::kBodyLimit) std::abort();
    if (state == LanHttpReplyReader::State::done && (reader.statusCode() < 100 || reader.statusCode() > 999))
        std::abort();
    if (state == LanHttpReplyReader::State::failed && reader.failure().isEmpty()) std::abort();
    return 0;
}
