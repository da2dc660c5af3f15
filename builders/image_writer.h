// A growable byte image that fixture builders write fields into at fixed offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpa {

// The default PCM of a fixture sample: `bytes` bytes of a steep ramp, so that every
// sample has audible, easily recognised data.
inline std::vector<uint8_t> RampBytes(size_t bytes) {
    std::vector<uint8_t> pcm(bytes);
    for (size_t i = 0; i < bytes; ++i) pcm[i] = static_cast<uint8_t>(i * 7);
    return pcm;
}

class ImageWriter {
public:
    void U8(size_t at, uint8_t v) { Grow(at + 1); m_bytes[at] = v; }
    void U16LE(size_t at, uint16_t v) { U8(at, v & 0xFF); U8(at + 1, v >> 8); }
    void U16BE(size_t at, uint16_t v) { U8(at, v >> 8); U8(at + 1, v & 0xFF); }
    void U32LE(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(at + i, static_cast<uint8_t>(v >> (8 * i)));
    }
    void Bytes(size_t at, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) U8(at + i, static_cast<uint8_t>(s[i]));
    }
    void Bytes(size_t at, const std::vector<uint8_t>& b) {
        Grow(at + b.size());
        for (size_t i = 0; i < b.size(); ++i) m_bytes[at + i] = b[i];
    }
    void Resize(size_t size) { m_bytes.resize(size); }
    size_t Size() const { return m_bytes.size(); }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    void Grow(size_t size) {
        if (m_bytes.size() < size) m_bytes.resize(size);
    }
    std::vector<uint8_t> m_bytes;
};

}  // namespace kelpa
