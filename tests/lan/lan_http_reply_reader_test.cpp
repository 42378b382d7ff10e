/*
 * Feeds replies to the LAN client's reply reader straight from memory, without sockets, and checks
 * the state it ends in. Well-formed replies go in both whole and byte by byte and must give the
 * same result; malformed or cut ones must end as failed with a reason. A helper plays the
 * connection, calling feed for arriving bytes and finish for its end. The size limits are tested
 * apart, on readers that are never finished, so that only the limit can fail them.
 */
#include <gtest/gtest.h>

#include "lan/lan_http_reply_reader.h"

namespace vyk::test {
namespace {

using State = LanHttpReplyReader::State;

/// Feeds `bytes` whole or one byte at a time, then ends the connection when
/// the reply is still being read.
LanHttpReplyReader readReply(const QByteArray& bytes, bool bytewise, bool closeAfter) {
    LanHttpReplyReader reader;
    if (bytewise) {
        // Single bytes put a break at every possible place, inside the status line, a line end or
        // a chunk size, so the reader must carry its state over between calls.
        for (qsizetype i = 0; i < bytes.size(); ++i) reader.feed(QByteArrayView(bytes).sliced(i, 1));
    } else {
        reader.feed(bytes);
    }
    // The refusal cases also come here after the reader has already failed; the failure has to
    // stand.
    if (closeAfter) reader.finish();
    return reader;
}

TEST(LanHttpReplyReaderTest, ReadsEveryFramingInAnyPieces) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool closeAfter;
        int status;
        QByteArray body;
        bool keepsConnection;
    };
    // In the chunked case "A" is hexadecimal for the 10 bytes of " pedia in ", while the extension
    // and the trailer add nothing to the body. HTTP/1.1 keeps the connection unless told to close,
    // and 1.0 only when asked to keep it. A body ended by the connection leaves nothing to keep,
    // and stray bytes after a reply spoil it for reuse.
    const std::vector<Case> cases{
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: application/json\r\n\r\n{\"a\"}", false, 200,
         "{\"a\"}", true},
        {"empty body", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, 404, "", true},
        {"connection close", "HTTP/1.1 409 Conflict\r\nConnection: close\r\nContent-Length: 2\r\n\r\nno", false, 409,
         "no", false},
        {"chunks with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nWiki\r\nA\r\n pedia in \r\n0\r\nT: 1\r\n\r\n",
         false, 200, "Wiki pedia in ", true},
        {"ended by the connection", "HTTP/1.0 200 OK\r\n\r\nuntil the end", true, 200, "until the end", false},
        {"1.0 kept alive", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nx", false, 200, "x",
         true},
        {"interim reply first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok",
         false, 201, "ok", true},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, 200, "ok", true},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, 204, "", true},
        {"bytes after the reply", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", false, 200, "ok", false},
    };
    for (const Case& each : cases) {
        for (const bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(each.name) + (bytewise ? " byte by byte" : " whole"));
            // Fed byte by byte, "EXTRA" reaches a reader that is already done. It must leave the
            // body as "ok" and still rule out reuse.
            const LanHttpReplyReader reader = readReply(each.bytes, bytewise, each.closeAfter);
            ASSERT_EQ(reader.state(), State::done) << reader.failure().toStdString();
            EXPECT_EQ(reader.statusCode(), each.status);
            EXPECT_EQ(reader.body(), each.body);
            EXPECT_EQ(reader.keepsConnection(), each.keepsConnection);
        }
    }
    // The field was sent as "Content-Type" and is looked up in lower case, so the lookup must not
    // depend on case.
    const LanHttpReplyReader typed = readReply(cases.front().bytes, false, false);
    EXPECT_EQ(typed.headers().valueOr("content-type"), "application/json");
    EXPECT_EQ(typed.statusMessage(), "OK");
}

TEST(LanHttpReplyReaderTest, RefusesMalformedAndCutReplies) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool started;
    };
    // The cut cases are valid as far as they go and fail only when the connection ends; "cut
    // between chunks" has a whole chunk but lacks the closing zero chunk. The others break a rule
    // of the format, such as "XY" standing where the line end after a chunk belongs.
    const std::vector<Case> cases{
        {"nothing at all", "", false},
        {"cut in the header", "HTTP/1.1 200 OK\r\nContent-Len", true},
        {"cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", true},
        {"cut between chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n", true},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", true},
        {"status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", true},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nok", true},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", true},
        {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", true},
        {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokXY", true},
        {"header without colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", true},
        {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const LanHttpReplyReader reader = readReply(each.bytes, false, true);
        EXPECT_EQ(reader.state(), State::failed);
        EXPECT_FALSE(reader.failure().isEmpty());
        // False only where no byte came at all, which tells a connection closed unanswered from a
        // reply cut short.
        EXPECT_EQ(reader.started(), each.started);
        EXPECT_FALSE(reader.keepsConnection());
    }

    // A header block past the cap is refused before it ends.
    LanHttpReplyReader flooded;
    flooded.feed("HTTP/1.1 200 OK\r\n");
    const QByteArray line = "X-Fill: " + QByteArray(1000, 'a') + "\r\n";
    // Each line is 1010 bytes and no blank line follows, so the header block never ends. A hundred
    // lines come to about 101,000 bytes, and the cap must stop the reader by then; the loop ends
    // at the first refusal.
    for (int i = 0; i < 100 && flooded.state() == State::reading; ++i) flooded.feed(line);
    EXPECT_EQ(flooded.state(), State::failed);
    // So is a declared body past the cap, before any of it comes.
    LanHttpReplyReader huge;
    // One byte over the limit in the declared length is enough. No body is fed and finish is not
    // called, so the refusal can come only from the header.
    huge.feed("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(LanHttpReplyReader::kBodyLimit + 1) +
              "\r\n\r\n");
    EXPECT_EQ(huge.state(), State::failed);
}

}  // namespace
}  // namespace vyk::test
