#include "module/sample_bounds.h"

#include <cstdint>

namespace {

uint32_t Doubled(uint32_t points) {
    return points > UINT32_MAX / 2 ? UINT32_MAX : points * 2;
}

// A loop that starts past the sample's end is dropped; one that runs past it is cut there.
void FitLoop(uint32_t& start, uint32_t& length, uint32_t sampleLength, bool sixteenBit) {
    if (sixteenBit) {
        start &= ~1u;
        length &= ~1u;
    }
    if (length == 0) return;
    if (start >= sampleLength) {
        length = 0;
    } else if (length > sampleLength - start) {
        length = sampleLength - start;
    }
}

}  // namespace

void SixteenBitPointsToBytes(CSample& sample) {
    sample.length = Doubled(sample.length);
    sample.loopStart = Doubled(sample.loopStart);
    sample.loopLength = Doubled(sample.loopLength);
    sample.sustainStart = Doubled(sample.sustainStart);
    sample.sustainLength = Doubled(sample.sustainLength);
}

void FitSampleToImage(CSample& sample, size_t available) {
    if (sample.data) {
        if (sample.length > available) sample.length = static_cast<uint32_t>(available);
        if (sample.is16Bit) sample.length &= ~1u;
        if (sample.length == 0) {
            // Nothing of the PCM is in the file: the sample has no data.
            sample.data = nullptr;
            sample.middleCRate = 0;
        }
    }
    FitLoop(sample.loopStart, sample.loopLength, sample.length, sample.is16Bit);
    FitLoop(sample.sustainStart, sample.sustainLength, sample.length, sample.is16Bit);
}
