/*
 * Compresses a buffer into a single gzip member and inflates one back under a size cap, both
 * through zlib with the same window setting. Encoding is one deflate call into a buffer sized up
 * front, while decoding grows its output chunk by chunk until the stream ends, fails or passes the
 * cap. Encoding reports failure by throwing, decoding by an empty optional.
 */
#include "data/remote/legacy/gzip_compat_io.h"

#include <algorithm>
#include <stdexcept>

#include <zlib.h>

namespace vyk {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 15 bits, gzip wrapper
constexpr int kChunk = 64 * 1024;

}  // namespace

QByteArray gzipEncode(const QByteArray& data) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip: deflateInit2 failed");
    }
    QByteArray out;
    // The bound depends on the stream's settings, so it is asked for after deflateInit2; with that
    // much room a single Z_FINISH call can complete the stream.
    out.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = static_cast<qsizetype>(stream.total_out);
    // Ends the stream before the result is judged, so that the throw below does not leak zlib's
    // state.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("gzip: deflate did not finish");
    out.truncate(written);
    return out;
}

std::optional<QByteArray> gzipDecode(const QByteArray& data, qsizetype maxBytes) {
    if (data.size() < 2 || static_cast<unsigned char>(data[0]) != 0x1f || static_cast<unsigned char>(data[1]) != 0x8b)
        return std::nullopt;
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    QByteArray out;
    int result = Z_OK;
    while (result == Z_OK) {
        const qsizetype before = out.size();
        if (before >= maxBytes + 1) break;
        // One byte past the cap is let in to tell an overrun from an exact fit: with maxBytes 100
        // the output may reach 101, which the last check rejects, while 100 passes.
        const qsizetype room = std::min<qsizetype>(kChunk, maxBytes + 1 - before);
        out.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = static_cast<uInt>(room);
        result = inflate(&stream, Z_NO_FLUSH);
        // Cuts the unused tail, as the next round's offset and the final size check both count on
        // out.size() being real bytes.
        out.resize(before + room - static_cast<qsizetype>(stream.avail_out));
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // cut short
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || out.size() > maxBytes) return std::nullopt;
    return out;
}

}  // namespace vyk
