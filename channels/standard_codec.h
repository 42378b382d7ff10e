#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "encodable_value.h"

namespace vyk::channels {

/// A message that cannot be read: truncated, an unknown type tag, a length
/// past its end, nesting too deep or bytes left over.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Appends the codec's wire form to a buffer.
class ByteWriter {
public:
    void writeByte(std::uint8_t byte) { _bytes.push_back(byte); }
    void writeBytes(const std::uint8_t* data, std::size_t size);
    void writeUint16(std::uint16_t value);
    void writeUint32(std::uint32_t value);
    void writeInt32(std::int32_t value);
    void writeInt64(std::int64_t value);
    void writeDouble(double value);
    /// Pads with zeros up to a multiple of `alignment` from the buffer's start.
    void writeAlignment(std::size_t alignment);
    /// A size: one byte below 254, else 254 and two bytes, else 255 and four.
    void writeSize(std::size_t size);

    const std::vector<std::uint8_t>& bytes() const { return _bytes; }
    std::vector<std::uint8_t> take() { return std::move(_bytes); }

private:
    std::vector<std::uint8_t> _bytes;
};

/// Reads the codec's wire form; every read checks the bounds and throws
/// CodecError past the end.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}

    std::uint8_t readByte();
    void readBytes(std::uint8_t* out, std::size_t size);
    std::uint16_t readUint16();
    std::uint32_t readUint32();
    std::int32_t readInt32();
    std::int64_t readInt64();
    double readDouble();
    void readAlignment(std::size_t alignment);
    std::size_t readSize();

    std::size_t position() const { return _position; }
    std::size_t remaining() const { return _size - _position; }
    bool atEnd() const { return _position == _size; }
    const std::uint8_t* current() const { return _data + _position; }
    void skip(std::size_t count);

private:
    void require(std::size_t count) const;

    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _position = 0;
};

/// The standard binary message codec (little-endian):
/// 0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64 (aligned to 8),
/// 7 UTF-8 text, 8 byte list, 12 list, 13 map; text, byte list, list and map
/// carry a size first.
class StandardCodec {
public:
    /// Deepest nesting of lists and maps a decoded message may have.
    static constexpr int kMaxDepth = 64;

    static std::vector<std::uint8_t> encode(const EncodableValue& value);
    /// Reads one value that fills the whole message; throws CodecError.
    static EncodableValue decode(const std::uint8_t* data, std::size_t size);
    static EncodableValue decode(const std::vector<std::uint8_t>& bytes) { return decode(bytes.data(), bytes.size()); }

    static void writeValue(ByteWriter& writer, const EncodableValue& value);
    static EncodableValue readValue(ByteReader& reader, int depth = 0);
};

}  // namespace vyk::channels
