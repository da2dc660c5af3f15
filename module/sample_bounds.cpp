#include "module/sample_bounds.h"

#include <cstdint>

namespace {

uint32_t Doubled(uint32_t points) {
    return points > UINT32_MAX / 2 ? UINT32_MAX : points * 2;
}

}  // namespace

void SixteenBitPointsToBytes(CSample& sample) {
    sample.length = Doubled(sample.length);
    sample.loopStart = Doubled(sample.loopStart);
    sample.loopLength = Doubled(sample.loopLength);
}

void FitSampleToImage(CSample& sample, size_t available) {
    if (sample.is16Bit) {
        sample.loopStart &= ~1u;
        sample.loopLength &= ~1u;
    }
    if (sample.data) {
        if (sample.length > available) sample.length = static_cast<uint32_t>(available);
        if (sample.is16Bit) sample.length &= ~1u;
        if (sample.length == 0) {
            // Nothing of the PCM is in the file: the sample has no data.
            sample.data = nullptr;
            sample.middleCRate = 0;
        }
    }
    if (sample.loopLength != 0) {
        if (sample.loopStart >= sample.length) {
            sample.loopLength = 0;
        } else if (sample.loopLength > sample.length - sample.loopStart) {
            sample.loopLength = sample.length - sample.loopStart;
        }
    }
}
