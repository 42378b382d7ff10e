/*
 * Assembles the byte stream for an ESC/POS receipt printer. The constructor starts the stream with
 * a reset and a character table choice, and the other methods append to the same buffer and return
 * the builder, so the order of calls is the order in print. Typed text passes through text(),
 * which blanks control characters and encodes Vietnamese letters, while commands are appended as
 * raw bytes. Images and QR codes announce their data length first, so the bytes that follow must
 * match it exactly.
 */
#include "hardware/printer/escpos_builder.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace vyk {

namespace {

// Maps one UTF-16 unit to the bytes sent for it. Typographic dashes, quotes and the ellipsis
// become plain ASCII, and a toned letter becomes its base letter followed by a tone byte.
std::unordered_map<char16_t, QByteArray> buildConversionTable() {
    std::unordered_map<char16_t, QByteArray> table;
    const auto put = [&table](char16_t unit, std::initializer_list<std::uint8_t> bytes) {
        QByteArray encoded;
        for (std::uint8_t byte : bytes) encoded.append(static_cast<char>(byte));
        table.emplace(unit, encoded);
    };
    put(u'\u2014', {45});
    put(u'\u2013', {45});
    put(u'\u2018', {39});
    put(u'\u2019', {39});
    put(u'\u201C', {34});
    put(u'\u201D', {34});
    put(u'\u2026', {46, 46, 46});
    put(u'ă', {227});
    put(u'Ă', {195});
    put(u'â', {226});
    put(u'Â', {194});
    put(u'đ', {240});
    put(u'Đ', {208});
    put(u'ê', {234});
    put(u'Ê', {202});
    put(u'ô', {244});
    put(u'Ô', {212});
    put(u'ơ', {245});
    put(u'Ơ', {213});
    put(u'ư', {253});
    put(u'Ư', {221});

    // Toned letters: base byte, then the tone byte (grave, acute, hook above,
    // tilde, dot below).
    struct Toned {
        std::uint8_t base;
        std::array<char16_t, 5> letters;
    };
    static constexpr std::array<std::uint8_t, 5> kToneBytes{204, 203, 222, 206, 217};
    static constexpr std::array<Toned, 24> kToned{{
        {97, {u'à', u'á', u'ả', u'ã', u'ạ'}},  {65, {u'À', u'Á', u'Ả', u'Ã', u'Ạ'}},
        {226, {u'ầ', u'ấ', u'ẩ', u'ẫ', u'ậ'}}, {194, {u'Ầ', u'Ấ', u'Ẩ', u'Ẫ', u'Ậ'}},
        {227, {u'ằ', u'ắ', u'ẳ', u'ẵ', u'ặ'}}, {195, {u'Ằ', u'Ắ', u'Ẳ', u'Ẵ', u'Ặ'}},
        {101, {u'è', u'é', u'ẻ', u'ẽ', u'ẹ'}}, {69, {u'È', u'É', u'Ẻ', u'Ẽ', u'Ẹ'}},
        {234, {u'ề', u'ế', u'ể', u'ễ', u'ệ'}}, {202, {u'Ề', u'Ế', u'Ể', u'Ễ', u'Ệ'}},
        {105, {u'ì', u'í', u'ỉ', u'ĩ', u'ị'}}, {73, {u'Ì', u'Í', u'Ỉ', u'Ĩ', u'Ị'}},
        {111, {u'ò', u'ó', u'ỏ', u'õ', u'ọ'}}, {79, {u'Ò', u'Ó', u'Ỏ', u'Õ', u'Ọ'}},
        {244, {u'ồ', u'ố', u'ổ', u'ỗ', u'ộ'}}, {212, {u'Ồ', u'Ố', u'Ổ', u'Ỗ', u'Ộ'}},
        {245, {u'ờ', u'ớ', u'ở', u'ỡ', u'ợ'}}, {213, {u'Ờ', u'Ớ', u'Ở', u'Ỡ', u'Ợ'}},
        {117, {u'ù', u'ú', u'ủ', u'ũ', u'ụ'}}, {85, {u'Ù', u'Ú', u'Ủ', u'Ũ', u'Ụ'}},
        {253, {u'ừ', u'ứ', u'ử', u'ữ', u'ự'}}, {221, {u'Ừ', u'Ứ', u'Ử', u'Ữ', u'Ự'}},
        {121, {u'ỳ', u'ý', u'ỷ', u'ỹ', u'ỵ'}}, {89, {u'Ỳ', u'Ý', u'Ỷ', u'Ỹ', u'Ỵ'}},
    }};
    for (const Toned& toned : kToned) {
        for (std::size_t tone = 0; tone < kToneBytes.size(); ++tone) {
            // Letters and tone bytes are paired by index, so both arrays must keep the same tone
            // order. For example, 'ế' is the second letter of base 234 and is sent as 234, 203.
            put(toned.letters[tone], {toned.base, kToneBytes[tone]});
        }
    }
    return table;
}

const std::unordered_map<char16_t, QByteArray>& conversionTable() {
    // Built on first use and then shared; the language makes this initialisation safe across
    // threads.
    static const std::unordered_map<char16_t, QByteArray> table = buildConversionTable();
    return table;
}

void appendLittleEndian16(QByteArray& bytes, int value) {
    // The low byte goes first: 300 is sent as 44, 1. Bits above the sixteenth are lost, so values
    // must stay below 65536.
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

EscPosBuilder::EscPosBuilder() {
    // ESC @ resets the printer, and ESC t then selects table 94. The reset has to come first
    // because it would undo the selection, and the encoded letters depend on that table.
    _add({27, 64, 27, 116, 94});
}

EscPosBuilder& EscPosBuilder::_add(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) _bytes.append(static_cast<char>(byte));
    return *this;
}

QByteArray EscPosBuilder::_encodeVietnamese(const QString& text) {
    const auto& table = conversionTable();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar ch : text) {
        const char16_t unit = ch.unicode();
        // The table is asked before the range test because letters such as 'à' also lie below 256
        // and would otherwise go out as one raw byte. Units above 0xFF without an entry are
        // dropped, including both halves of a surrogate pair.
        if (auto found = table.find(unit); found != table.end()) {
            bytes.append(found->second);
        } else if (unit <= 0xFF) {
            bytes.append(static_cast<char>(unit));
        }
    }
    return bytes;
}

EscPosBuilder& EscPosBuilder::text(const QString& text) {
    // Typed texts (names, addresses, notes) must never carry a printer
    // command: C0 controls and DEL print as blanks.
    QString printable = text;
    for (QChar& ch : printable) {
        // Line breaks are replaced as well: "A\nB" prints as "A B". This has to happen before
        // encoding, because the encoder copies low units unchanged.
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) ch = u' ';
    }
    _bytes.append(_encodeVietnamese(printable));
    return *this;
}

EscPosBuilder& EscPosBuilder::line(const QString& text) {
    if (!text.isEmpty()) this->text(text);
    return _add({10});
}

EscPosBuilder& EscPosBuilder::row(const QString& left, const QString& right, int width) {
    // Lengths count UTF-16 units, not encoded bytes, so a toned letter counts once. Texts of 5 and
    // 6 characters in a width of 32 get 21 blanks; texts too long for the width still get one, and
    // the line runs over.
    const qsizetype gap = std::max<qsizetype>(1, width - left.size() - right.size());
    return line(left + QString(gap, u' ') + right);
}

EscPosBuilder& EscPosBuilder::feed(int count) {
    // A count of zero or less adds nothing.
    if (count > 0) _bytes.append(QByteArray(count, '\n'));
    return *this;
}

EscPosBuilder& EscPosBuilder::cut() {
    // The line feeds move the last printed lines past the blade before ESC i cuts.
    return _add({10, 10, 10, 10, 10, 27, 105});
}

EscPosBuilder& EscPosBuilder::openDrawer() {
    // ESC p sends a pulse to drawer connector pin 0; the last two bytes are its on and off times
    // in units of 2 ms, here 100 and 500 ms.
    return _add({27, 112, 0, 50, 250});
}

EscPosBuilder& EscPosBuilder::buzzer() {
    return _add({27, 66, 2, 3});
}

EscPosBuilder& EscPosBuilder::imageRaster(QByteArrayView raster, int widthDots, int heightRows) {
    if (heightRows <= 0 || widthDots <= 0) return *this;
    // Rows are packed at one bit per dot and padded to whole bytes, so 570 dots need 72 bytes. The
    // raster passed in must use the same row length.
    const qsizetype bytesPerRow = (widthDots + 7) / 8;
    _bytes.reserve(_bytes.size() + bytesPerRow * heightRows + (heightRows / 255 + 1) * 8);
    int sent = 0;
    while (sent < heightRows) {
        // Tall images go out as several raster commands of at most 255 rows each: 600 rows become
        // bands of 255, 255 and 90.
        const int band = std::min(heightRows - sent, 255);
        _add({29, 118, 48, 0});
        appendLittleEndian16(_bytes, static_cast<int>(bytesPerRow));
        appendLittleEndian16(_bytes, band);
        const qsizetype offset = sent * bytesPerRow;
        const qsizetype wanted = band * bytesPerRow;
        // A short raster is filled up with zero bytes, because the printer would otherwise take
        // the following commands as image data. With 72 bytes per row, 300 rows and 20000 bytes
        // given, the second band wants 3240, finds 1640 and adds 1600.
        const qsizetype available = std::clamp<qsizetype>(raster.size() - offset, 0, wanted);
        if (available > 0) _bytes.append(raster.data() + offset, available);
        if (available < wanted) _bytes.append(QByteArray(wanted - available, '\0'));
        sent += band;
    }
    return *this;
}

EscPosBuilder& EscPosBuilder::qrCode(const QString& payload, int moduleSize) {
    // The symbol model, module size and error correction level are set first, then the data is
    // stored, and the last command prints it. Printing before storing would find no data for this
    // code.
    _add({29, 40, 107, 4, 0, 49, 65, 50, 0});
    _add({29, 40, 107, 3, 0, 49, 67, static_cast<std::uint8_t>(moduleSize)});
    _add({29, 40, 107, 3, 0, 49, 69, 49});
    _add({29, 40, 107});
    // The length also covers the three bytes 49, 80, 48 sent before the payload, so 40 characters
    // are announced as 43.
    appendLittleEndian16(_bytes, static_cast<int>(payload.size()) + 3);
    _add({49, 80, 48});
    // Only the low byte of each character is sent, without the Vietnamese table, so the payload
    // has to stay within Latin-1 for the count and the content to hold.
    for (QChar ch : payload) _bytes.append(static_cast<char>(ch.unicode() & 0xFF));
    return _add({29, 40, 107, 3, 0, 49, 81, 48});
}

}  // namespace vyk
