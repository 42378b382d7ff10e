/*
 * Turns values into tagged bytes and back. Each value is one tag byte followed by its payload, and
 * lists and maps hold a count and then their elements, written and read by recursion. ByteWriter
 * appends to a growing buffer, while ByteReader moves a position through borrowed bytes and checks
 * the remaining length before it reads. Malformed input surfaces as a CodecError, usually with the
 * offset. Writer and reader must agree on tags, size forms and padding, so change them in pairs.
 */
#include "standard_codec.h"

#include <bit>
#include <cstring>

namespace vyk::channels {

namespace {

// These values are the wire format, so renumbering breaks messages from the other side. Numbers
// not listed here are refused by readValue as unknown tags.
enum Tag : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kList = 12,
    kMap = 13,
};

// Emits the lowest byte first whatever the machine's own byte order: the 16-bit value 0x0102
// becomes 02 01.
template <typename T>
void writeLittleEndian(ByteWriter& writer, T value) {
    static_assert(std::is_unsigned_v<T>);
    for (std::size_t i = 0; i < sizeof(T); ++i) writer.writeByte(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <typename T>
T readLittleEndian(ByteReader& reader) {
    static_assert(std::is_unsigned_v<T>);
    T value = 0;
    // The byte is widened to T before shifting; left as an int it could not be shifted by up to 56
    // bits for a 64-bit value.
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(reader.readByte()) << (8 * i));
    return value;
}

std::string at(std::size_t position) {
    return " at offset " + std::to_string(position);
}

}  // namespace

void ByteWriter::writeBytes(const std::uint8_t* data, std::size_t size) {
    if (size > 0) _bytes.insert(_bytes.end(), data, data + size);
}

void ByteWriter::writeUint16(std::uint16_t value) {
    writeLittleEndian(*this, value);
}

void ByteWriter::writeUint32(std::uint32_t value) {
    writeLittleEndian(*this, value);
}

void ByteWriter::writeInt32(std::int32_t value) {
    writeLittleEndian(*this, static_cast<std::uint32_t>(value));
}

void ByteWriter::writeInt64(std::int64_t value) {
    writeLittleEndian(*this, static_cast<std::uint64_t>(value));
}

void ByteWriter::writeDouble(double value) {
    // Copies the bit pattern rather than converting the number, so fractions, signed zero and NaN
    // payloads are kept.
    writeLittleEndian(*this, std::bit_cast<std::uint64_t>(value));
}

// Pads with zeros to a multiple counted from the start of the buffer, not from the current value.
// A lone double therefore takes 16 bytes: the tag, seven zeros and eight bytes of number.
void ByteWriter::writeAlignment(std::size_t alignment) {
    while (_bytes.size() % alignment != 0) _bytes.push_back(0);
}

// Sizes below 254 take one byte; 254 and 255 are markers for a 16-bit or 32-bit size that follows.
// So 253 is written as FD, 254 as FE FE 00 and 65536 as FF 00 00 01 00.
void ByteWriter::writeSize(std::size_t size) {
    if (size < 254) {
        writeByte(static_cast<std::uint8_t>(size));
    } else if (size <= 0xFFFF) {
        writeByte(254);
        writeUint16(static_cast<std::uint16_t>(size));
    } else if (size <= 0xFFFFFFFFu) {
        writeByte(255);
        writeUint32(static_cast<std::uint32_t>(size));
    } else {
        throw CodecError("size " + std::to_string(size) + " is too large to encode");
    }
}

// Compares with what is left instead of adding count to the position, so a huge count cannot wrap
// around and pass.
void ByteReader::require(std::size_t count) const {
    if (count > remaining()) {
        throw CodecError("message truncated: " + std::to_string(count) + " bytes needed, " +
                         std::to_string(remaining()) + " left" + at(_position));
    }
}

std::uint8_t ByteReader::readByte() {
    require(1);
    return _data[_position++];
}

void ByteReader::readBytes(std::uint8_t* out, std::size_t size) {
    require(size);
    if (size > 0) std::memcpy(out, _data + _position, size);
    _position += size;
}

void ByteReader::skip(std::size_t count) {
    require(count);
    _position += count;
}

std::uint16_t ByteReader::readUint16() {
    // Checked for the whole number up front, so a truncated message fails before the position
    // moves and the error names the full need.
    require(2);
    return readLittleEndian<std::uint16_t>(*this);
}

std::uint32_t ByteReader::readUint32() {
    require(4);
    return readLittleEndian<std::uint32_t>(*this);
}

std::int32_t ByteReader::readInt32() {
    return static_cast<std::int32_t>(readUint32());
}

std::int64_t ByteReader::readInt64() {
    require(8);
    return static_cast<std::int64_t>(readLittleEndian<std::uint64_t>(*this));
}

double ByteReader::readDouble() {
    require(8);
    return std::bit_cast<double>(readLittleEndian<std::uint64_t>(*this));
}

// Mirrors writeAlignment: at position 1 with alignment 8 it skips 7 bytes, at position 8 none. The
// skipped bytes are not inspected. It works only if the reader starts at the same offset at which
// the writer started.
void ByteReader::readAlignment(std::size_t alignment) {
    const std::size_t misalignment = _position % alignment;
    if (misalignment != 0) skip(alignment - misalignment);
}

// Accepts a small size in a longer form too: FE 05 00 reads as 5, although writeSize would emit
// the single byte 05.
std::size_t ByteReader::readSize() {
    const std::uint8_t first = readByte();
    if (first < 254) return first;
    if (first == 254) return readUint16();
    return readUint32();
}

std::vector<std::uint8_t> StandardCodec::encode(const EncodableValue& value) {
    ByteWriter writer;
    writeValue(writer, value);
    return writer.take();
}

EncodableValue StandardCodec::decode(const std::uint8_t* data, std::size_t size) {
    // A null pointer is accepted with size 0; reading the tag then fails as a truncated message.
    if (size > 0 && !data) throw CodecError("message has no bytes");
    ByteReader reader(data, size);
    EncodableValue value = readValue(reader);
    // A message holds exactly one value, so leftover bytes mean the two sides disagree about the
    // format.
    if (!reader.atEnd()) {
        throw CodecError("message corrupted: " + std::to_string(reader.remaining()) + " bytes left over" +
                         at(reader.position()));
    }
    return value;
}

// The getIf results can be dereferenced unchecked because type() comes from the index of the
// stored alternative. That holds only while the Type enumerators and the variant's alternatives
// are in the same order.
void StandardCodec::writeValue(ByteWriter& writer, const EncodableValue& value) {
    switch (value.type()) {
        case EncodableValue::Type::Null:
            writer.writeByte(kNull);
            return;
        case EncodableValue::Type::Bool:
            writer.writeByte(*value.getIf<bool>() ? kTrue : kFalse);
            return;
        case EncodableValue::Type::Int32:
            writer.writeByte(kInt32);
            writer.writeInt32(*value.getIf<std::int32_t>());
            return;
        case EncodableValue::Type::Int64:
            writer.writeByte(kInt64);
            writer.writeInt64(*value.getIf<std::int64_t>());
            return;
        case EncodableValue::Type::Double:
            writer.writeByte(kFloat64);
            writer.writeAlignment(8);
            writer.writeDouble(*value.getIf<double>());
            return;
        case EncodableValue::Type::String: {
            const std::string& text = *value.getIf<std::string>();
            writer.writeByte(kString);
            // Counts UTF-8 bytes, not characters: a two-letter text whose letters take two bytes
            // each is written with size 4.
            writer.writeSize(text.size());
            writer.writeBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
            return;
        }
        case EncodableValue::Type::Bytes: {
            const ByteList& bytes = *value.getIf<ByteList>();
            writer.writeByte(kUint8List);
            writer.writeSize(bytes.size());
            writer.writeBytes(bytes.data(), bytes.size());
            return;
        }
        case EncodableValue::Type::List: {
            const EncodableList& list = *value.getIf<EncodableList>();
            writer.writeByte(kList);
            writer.writeSize(list.size());
            for (const EncodableValue& item : list) writeValue(writer, item);
            return;
        }
        case EncodableValue::Type::Map: {
            const EncodableMap& map = *value.getIf<EncodableMap>();
            writer.writeByte(kMap);
            writer.writeSize(map.size());
            // Keys may be any kind of value. Entries go out in stored order, and repeated keys are
            // all written.
            for (const auto& [key, item] : map) {
                writeValue(writer, key);
                writeValue(writer, item);
            }
            return;
        }
    }
}

// Reads one value and leaves the position just after it. depth is the number of lists and maps
// around the value; the tag's position is kept so that errors point to where the value began.
EncodableValue StandardCodec::readValue(ByteReader& reader, int depth) {
    const std::size_t tagPosition = reader.position();
    const std::uint8_t tag = reader.readByte();
    switch (tag) {
        case kNull:
            return EncodableValue();
        case kTrue:
            return EncodableValue(true);
        case kFalse:
            return EncodableValue(false);
        case kInt32:
            return EncodableValue(reader.readInt32());
        case kInt64:
            // Built through int64 because the ordinary constructor would narrow a small number to
            // 32 bits, and it would then be encoded again under a different tag.
            return EncodableValue::int64(reader.readInt64());
        case kFloat64:
            reader.readAlignment(8);
            return EncodableValue(reader.readDouble());
        case kString: {
            const std::size_t size = reader.readSize();
            // Has to come before the text is built, since the constructor copies size bytes
            // straight from the buffer without going through the reader's checks.
            if (size > reader.remaining()) {
                throw CodecError("text of " + std::to_string(size) + " bytes runs past the end" + at(tagPosition));
            }
            std::string text(reinterpret_cast<const char*>(reader.current()), size);
            reader.skip(size);
            return EncodableValue(std::move(text));
        }
        case kUint8List: {
            const std::size_t size = reader.readSize();
            if (size > reader.remaining()) {
                throw CodecError("byte list of " + std::to_string(size) + " bytes runs past the end" + at(tagPosition));
            }
            ByteList bytes(reader.current(), reader.current() + size);
            reader.skip(size);
            return EncodableValue(std::move(bytes));
        }
        case kList:
        case kMap: {
            // Bounds the recursion, so deeply nested input ends in an error instead of exhausting
            // the stack.
            if (depth >= kMaxDepth) {
                throw CodecError("nesting deeper than " + std::to_string(kMaxDepth) + " levels" + at(tagPosition));
            }
            const std::size_t count = reader.readSize();
            // Every value takes at least one byte: a count the rest of the
            // message cannot hold is refused before anything is allocated.
            const std::size_t perEntry = tag == kList ? 1 : 2;
            // Dividing the remainder avoids the overflow that doubling count could cause. With 5
            // bytes left a map may claim at most 5 / 2 = 2 entries, so a count of 3 is refused.
            if (count > reader.remaining() / perEntry) {
                throw CodecError((tag == kList ? "list of " : "map of ") + std::to_string(count) +
                                 " entries runs past the end" + at(tagPosition));
            }
            if (tag == kList) {
                EncodableList list;
                list.reserve(count);
                for (std::size_t i = 0; i < count; ++i) list.push_back(readValue(reader, depth + 1));
                return EncodableValue(std::move(list));
            }
            EncodableMap map;
            map.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                // Key and item are read in separate statements because the order in which function
                // arguments are evaluated is unspecified, and the key comes first in the bytes.
                EncodableValue key = readValue(reader, depth + 1);
                EncodableValue item = readValue(reader, depth + 1);
                map.emplace_back(std::move(key), std::move(item));
            }
            return EncodableValue(std::move(map));
        }
        default:
            throw CodecError("unknown type tag " + std::to_string(tag) + at(tagPosition));
    }
}

}  // namespace vyk::channels
