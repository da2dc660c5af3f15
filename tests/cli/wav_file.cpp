#include "tests/cli/wav_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kelpa::test {

namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

bool Tag(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

WavFile ParseWav(const std::vector<uint8_t>& bytes) {
    WavFile wav;
    if (bytes.size() < 44) return wav;
    wav.valid = Tag(bytes, 0, "RIFF") && Tag(bytes, 8, "WAVE") && Tag(bytes, 12, "fmt ") && U32(bytes, 16) == 16 &&
                Tag(bytes, 36, "data");
    wav.riffSize = U32(bytes, 4);
    wav.formatTag = U16(bytes, 20);
    wav.channels = U16(bytes, 22);
    wav.rate = U32(bytes, 24);
    wav.byteRate = U32(bytes, 28);
    wav.blockAlign = U16(bytes, 32);
    wav.bitsPerSample = U16(bytes, 34);
    wav.dataSize = U32(bytes, 40);
    wav.data.assign(bytes.begin() + 44, bytes.end());
    return wav;
}

int PeakLevel(const WavFile& wav) {
    int peak = 0;
    if (wav.bitsPerSample == 8) {
        for (uint8_t b : wav.data) peak = std::max(peak, std::abs(b - 128));
    } else {
        for (size_t i = 0; i + 1 < wav.data.size(); i += 2) {
            peak = std::max(peak, std::abs(static_cast<int16_t>(wav.data[i] | wav.data[i + 1] << 8)));
        }
    }
    return peak;
}

}  // namespace kelpa::test
