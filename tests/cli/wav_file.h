// Reads back the WAV files kelpa-render writes: the header's fields and the samples.
#pragma once

#include <cstdint>
#include <vector>

namespace kelpa::test {

struct WavFile {
    bool valid = false;  // "RIFF", "WAVE", a 16-byte "fmt " chunk and a "data" chunk in place
    uint32_t riffSize = 0;
    uint16_t formatTag = 0, channels = 0, bitsPerSample = 0, blockAlign = 0;
    uint32_t rate = 0, byteRate = 0, dataSize = 0;
    std::vector<uint8_t> data;  // everything after the 44-byte header
};

WavFile ParseWav(const std::vector<uint8_t>& bytes);

// The largest distance of a sample from silence (0 for 16-bit, 128 for 8-bit).
int PeakLevel(const WavFile& wav);

}  // namespace kelpa::test
