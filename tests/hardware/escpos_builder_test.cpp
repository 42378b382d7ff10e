/*
 * Pins down the exact bytes that EscPosBuilder emits for a receipt printer. The table of commands
 * and several other tests hand a lambda to appended(), which runs it on a new builder, checks the
 * initialisation prefix and returns the remainder for a byte-by-byte comparison. Two tests go the
 * other way and pass the built stream to decodeEscPos(), so they check what a reader of the stream
 * makes of it.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>

#include "hardware/printer/escpos_builder.h"
#include "support/escpos_decoder.h"

namespace vyk {
namespace {

// Takes ints so that values above 127, such as 234, can stand in a braced list; with a signed char
// they would be a narrowing error.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int value : values) result.append(static_cast<char>(value));
    return result;
}

// ESC @ resets the printer, then ESC t selects character table 94. The reset has to come first
// because it would undo the selection.
const QByteArray kInit = bytes({27, 64, 27, 116, 94});

/// The bytes a builder appended after its initialisation.
QByteArray appended(const std::function<void(EscPosBuilder&)>& build) {
    EscPosBuilder builder;
    build(builder);
    const QByteArray all = builder.build();
    EXPECT_TRUE(all.startsWith(kInit));
    return all.mid(kInit.size());
}

// Both sizes go out low byte first: 48 bytes per row and 600 rows would end in 48, 0, 88, 2, as
// 600 is 2 * 256 + 88.
QByteArray rasterHeader(int bytesPerRow, int rows) {
    return bytes({29, 118, 48, 0, bytesPerRow & 0xFF, bytesPerRow >> 8, rows & 0xFF, rows >> 8});
}

TEST(EscPosBuilderTest, CommandBytes) {
    struct Case {
        const char* name;
        std::function<void(EscPosBuilder&)> build;
        QByteArray expected;
    };
    const QByteArray twentyOneSpaces(21, ' ');
    // Padding is counted in letters, not bytes: "Tiền" has 4 letters but 5 bytes, so a width of 8
    // leaves 8 - 4 - 1 = 3 blanks. When the texts are too wide, 30 + 5 against 32, one space stays
    // and the line runs over. A raster 380 dots wide needs 47.5 bytes, so each row takes 48.
    const Case cases[] = {
        {"nothing", [](EscPosBuilder&) {}, QByteArray()},
        {"empty line", [](EscPosBuilder& b) { b.line(); }, bytes({10})},
        {"line", [](EscPosBuilder& b) { b.line(QStringLiteral("ABC")); }, bytes({65, 66, 67, 10})},
        {"text has no LF", [](EscPosBuilder& b) { b.text(QStringLiteral("AB")); }, bytes({65, 66})},
        {"row pads to the width",
         [](EscPosBuilder& b) { b.row(QStringLiteral("Total"), QStringLiteral("12.000"), 32); },
         QByteArray("Total") + twentyOneSpaces + QByteArray("12.000\n")},
        {"row keeps one space", [](EscPosBuilder& b) { b.row(QString(30, u'x'), QStringLiteral("12345"), 32); },
         QByteArray(30, 'x') + QByteArray(" 12345\n")},
        {"row counts toned letters once",
         [](EscPosBuilder& b) { b.row(QStringLiteral("Tiền"), QStringLiteral("1"), 8); },
         bytes({84, 105, 234, 204, 110, 32, 32, 32, 49, 10})},
        {"feed", [](EscPosBuilder& b) { b.feed(); }, bytes({10})},
        {"feed 3", [](EscPosBuilder& b) { b.feed(3); }, bytes({10, 10, 10})},
        {"feed 0", [](EscPosBuilder& b) { b.feed(0); }, QByteArray()},
        {"feed -2", [](EscPosBuilder& b) { b.feed(-2); }, QByteArray()},
        {"cut", [](EscPosBuilder& b) { b.cut(); }, bytes({10, 10, 10, 10, 10, 27, 105})},
        {"drawer", [](EscPosBuilder& b) { b.openDrawer(); }, bytes({27, 112, 0, 50, 250})},
        {"buzzer", [](EscPosBuilder& b) { b.buzzer(); }, bytes({27, 66, 2, 3})},
        {"alignment and size", [](EscPosBuilder& b) { b.alignCenter().sizeTall().sizeNormal().alignLeft(); },
         bytes({27, 97, 1, 29, 33, 1, 29, 33, 0, 27, 97, 0})},
        {"raster height 0", [](EscPosBuilder& b) { b.imageRaster(QByteArray(48, '\xff'), 384, 0); }, QByteArray()},
        {"raster one band, width 380 rounds up",
         [](EscPosBuilder& b) { b.imageRaster(QByteArray(48 * 2, '\x81'), 380, 2); },
         rasterHeader(48, 2) + QByteArray(96, '\x81')},
        {"short raster padded white", [](EscPosBuilder& b) { b.imageRaster(QByteArray(72 + 10, '\xff'), 576, 3); },
         rasterHeader(72, 3) + QByteArray(82, '\xff') + QByteArray(72 * 3 - 82, '\0')},
        {"raster without data still sends what it announces",
         [](EscPosBuilder& b) { b.imageRaster(QByteArray(), 8, 2); }, rasterHeader(1, 2) + QByteArray(2, '\0')},
    };
    for (const Case& c : cases) EXPECT_EQ(appended(c.build), c.expected) << c.name;
}

// build() neither closes nor clears the stream: the second call returns the first line again,
// followed by the new one, with a single initialisation in front.
TEST(EscPosBuilderTest, ANewBuilderStartsWithInitialisation) {
    EXPECT_EQ(EscPosBuilder().build(), kInit);
    EscPosBuilder builder;
    builder.line(QStringLiteral("A"));
    EXPECT_EQ(builder.build(), kInit + bytes({65, 10}));
    builder.line(QStringLiteral("B"));  // still usable after build
    EXPECT_EQ(builder.build(), kInit + bytes({65, 10, 66, 10}));
}

TEST(EscPosBuilderTest, RasterBandsOfAtMost255Rows) {
    QByteArray raster(48 * 600, '\0');
    // Fills each row with its own number modulo 256, so a row lost, repeated or moved at a band
    // boundary breaks the comparison.
    for (qsizetype i = 0; i < raster.size(); ++i) raster[i] = static_cast<char>(i / 48 % 256);
    const QByteArray out = appended([&](EscPosBuilder& b) { b.imageRaster(raster, 384, 600); });
    // 600 rows are split into 255 + 255 + 90, each band under its own header; the last one starts
    // at byte 48 * 510.
    const QByteArray expected = rasterHeader(48, 255) + raster.mid(0, 48 * 255) + rasterHeader(48, 255) +
                                raster.mid(48 * 255, 48 * 255) + rasterHeader(48, 90) + raster.mid(48 * 510);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(appended([](EscPosBuilder& b) { b.imageRaster(QByteArray(72, 0), 576, 1); }).mid(0, 8),
              rasterHeader(72, 1));
}

TEST(EscPosBuilderTest, AShortRasterNeverSwallowsTheCut) {
    // Half the rows are missing; the cut must still be read as a cut.
    EscPosBuilder builder;
    // The header announces 600 rows of 72 bytes but only 300 are supplied. A printer takes the
    // announced number of bytes as image data, so without padding the feeds and the cut would be
    // consumed as dots.
    builder.imageRaster(QByteArray(72 * 300, '\xff'), 576, 600).feed(5).cut();
    const test::DecodedEscPos decoded = test::decodeEscPos(builder.build());
    EXPECT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    EXPECT_EQ(decoded.cuts, 1);
    EXPECT_EQ(decoded.raster.height(), 600);
    // Row 299 is the last one supplied and row 300 the first one filled in.
    EXPECT_EQ(decoded.raster.pixelColor(0, 299), QColor(Qt::black));
    EXPECT_EQ(decoded.raster.pixelColor(0, 300), QColor(Qt::white));
}

TEST(EscPosBuilderTest, QrCommands) {
    const QString payload(100, u'A');
    const QByteArray out = appended([&](EscPosBuilder& b) { b.qrCode(payload, 4); });
    // The two bytes after 29, 40, 107 hold the length of what follows, low byte first. For the
    // payload that is 100 letters plus 49, 80, 48, hence 103. The data must be stored before the
    // final command prints it.
    const QByteArray expected = bytes({29, 40, 107, 4, 0, 49, 65, 50, 0}) + bytes({29, 40, 107, 3, 0, 49, 67, 4}) +
                                bytes({29, 40, 107, 3, 0, 49, 69, 49}) + bytes({29, 40, 107, 103, 0, 49, 80, 48}) +
                                QByteArray(100, 'A') + bytes({29, 40, 107, 3, 0, 49, 81, 48});
    EXPECT_EQ(out, expected);
}

// A toned letter becomes its base letter followed by a tone byte, so "ế" is 234, 203, while "đ"
// fits in one byte. Typographic signs turn into ASCII, and characters with no equivalent, such as
// the euro sign or an emoji, disappear without a placeholder.
TEST(EscPosBuilderTest, VietnameseEncoding) {
    struct Case {
        QString text;
        QByteArray expected;
    };
    const Case cases[] = {
        {QStringLiteral("Tiếng Việt"), bytes({84, 105, 234, 203, 110, 103, 32, 86, 105, 234, 217, 116})},
        {QStringLiteral("đ"), bytes({240})},
        {QStringLiteral("Đ"), bytes({208})},
        {QStringLiteral("…"), bytes({46, 46, 46})},
        {QStringLiteral("a—b–c"), bytes({97, 45, 98, 45, 99})},
        {QStringLiteral("‘x’“y”"), bytes({39, 120, 39, 34, 121, 34})},
        {QStringLiteral("ç"), bytes({231})},
        {QStringLiteral("é"), bytes({101, 203})},
        {QStringLiteral("Ự"), bytes({221, 217})},
        {QStringLiteral("ỹ"), bytes({121, 206})},
        {QStringLiteral("€1"), bytes({49})},
        {QStringLiteral("a😀b"), bytes({97, 98})},
        {QStringLiteral("e\u0301"), bytes({101})},  // a separate combining mark is dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscPosBuilder::_encodeVietnamese(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(EscPosBuilderTest, TypedControlBytesPrintAsBlanks) {
    // ESC @ would reset the printer, GS V cut the paper, LF break the line.
    const QString typed = QStringLiteral("A\x1b@B\x1dV\x01" "C\nD\x7f\tE") + QChar(0) + QStringLiteral("F");
    // A control character becomes one blank instead of vanishing, so DEL and tab leave two blanks
    // between D and E.
    EXPECT_EQ(appended([&](EscPosBuilder& b) { b.text(typed); }), QByteArray("A @B V C D  E F"));
    EXPECT_EQ(appended([&](EscPosBuilder& b) { b.line(QStringLiteral("x\x1by")); }), QByteArray("x y\n"));
}

TEST(EscPosBuilderTest, TheDecoderReadsTextBack) {
    EscPosBuilder builder;
    builder.alignCenter().sizeTall().line(QStringLiteral("PHIẾU TẠM TÍNH")).sizeNormal().alignLeft();
    builder.row(QStringLiteral("Cà phê sữa"), QStringLiteral("25.000"), 32).cut();
    const test::DecodedEscPos decoded = test::decodeEscPos(builder.build());
    ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    // The title has 14 letters, so centring in 32 columns puts (32 - 14) / 2 = 9 blanks before it.
    // Being tall, it covers two grid rows, the second of them empty.
    EXPECT_EQ(decoded.grid(32).mid(0, 3), (QStringList{QStringLiteral("         PHIẾU TẠM TÍNH"), QString(),
                                                       QStringLiteral("Cà phê sữa                25.000")}));
    EXPECT_EQ(decoded.cuts, 1);
}

}  // namespace
}  // namespace vyk
