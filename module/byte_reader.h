// The one way loaders and row decoders read a file image: every read is checked
// against the image's size, and nothing outside it is ever touched.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteReader {
public:
    ByteReader(uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    size_t Size() const { return m_size; }

    // True when `count` bytes from `offset` lie inside the image.
    bool Fits(size_t offset, size_t count) const {
        return offset <= m_size && count <= m_size - offset;
    }

    // Values outside the image read as 0.
    uint8_t U8(size_t offset) const { return Fits(offset, 1) ? m_data[offset] : 0; }
    uint16_t U16LE(size_t offset) const {
        return Fits(offset, 2) ? static_cast<uint16_t>(m_data[offset] | m_data[offset + 1] << 8) : 0;
    }
    uint16_t U16BE(size_t offset) const {
        return Fits(offset, 2) ? static_cast<uint16_t>(m_data[offset] << 8 | m_data[offset + 1]) : 0;
    }
    uint32_t U32LE(size_t offset) const {
        if (!Fits(offset, 4)) return 0;
        return static_cast<uint32_t>(m_data[offset]) | static_cast<uint32_t>(m_data[offset + 1]) << 8 |
               static_cast<uint32_t>(m_data[offset + 2]) << 16 |
               static_cast<uint32_t>(m_data[offset + 3]) << 24;
    }

    // Address of `offset` when at least `count` bytes from it lie inside the image, else null.
    uint8_t* At(size_t offset, size_t count = 1) const {
        return Fits(offset, count) && count > 0 ? m_data + offset : nullptr;
    }

    // Bytes available from `offset` to the end of the image (0 outside it).
    size_t Available(size_t offset) const { return offset <= m_size ? m_size - offset : 0; }

    // Writes, for the in-place conversions; ignored outside the image.
    void SetU8(size_t offset, uint8_t value) {
        if (Fits(offset, 1)) m_data[offset] = value;
    }

private:
    uint8_t* m_data;
    size_t m_size;
};

// Walks packed pattern rows: reads byte by byte up to a fixed end, never past it.
class RowReader {
public:
    RowReader(uint8_t* position, const uint8_t* end) : m_pos(position), m_end(end) {
        if (m_pos > m_end) m_pos = const_cast<uint8_t*>(m_end);
    }

    bool AtEnd() const { return m_pos >= m_end; }

    // Reads one byte; false (and `value` 0) at the end.
    bool Read(uint8_t& value) {
        if (m_pos >= m_end) {
            value = 0;
            return false;
        }
        value = *m_pos++;
        return true;
    }

    // Skips up to `count` bytes, stopping at the end.
    void Skip(size_t count) {
        const size_t left = static_cast<size_t>(m_end - m_pos);
        m_pos += count < left ? count : left;
    }

    uint8_t* Position() const { return m_pos; }

private:
    uint8_t* m_pos;
    const uint8_t* m_end;
};
