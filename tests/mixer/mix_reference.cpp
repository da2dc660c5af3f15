#include "tests/mixer/mix_reference.h"

namespace kelpa::test {

namespace {

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

// The point at byte `at`, as the output width wants it; reads stay inside the data.
int32_t ReadPoint(const ChannelState& ch, uint32_t at, bool sixteenBitOutput) {
    const uint8_t* data = ch.sampleData;
    if (ch.is16Bit) {
        at = Min(at, ch.lastIndex - 1);
        return sixteenBitOutput ? data[at] + 256 * data[at + 1] : data[at + 1];
    }
    at = Min(at, ch.lastIndex);
    return sixteenBitOutput ? data[at] * 256 : data[at];
}

}  // namespace

void ReferenceMixChannel(ChannelState& ch, const ReferencePath& path, int32_t* mix, uint32_t count) {
    int vol = static_cast<uint8_t>(ch.volume + ch.tremoloOffset);
    if (vol >= 128) vol = 0;
    else if (vol >= 63) vol = 63;
    const int globalVolume = path.globalVolume > 64 ? 64 : path.globalVolume;
    const int g = (globalVolume * vol) >> 6;
    const int pan = path.pan > 15 ? 15 : path.pan;
    ch.flags = 0;
    if (ch.is16Bit && ch.lastIndex == 0) return;

    const uint32_t pointSize = ch.is16Bit ? 2 : 1;
    const uint32_t L = ch.is16Bit ? ch.loopLength / 2 * 2 : ch.loopLength;
    const uint32_t end = L != 0 ? ch.loopStart + L : ch.lastIndex;
    uint32_t pos = ch.position;
    uint32_t frac = ch.positionFraction;
    bool back = ch.backward != 0;
    bool fetch = true;
    int32_t a = 0, b = 0;
    for (uint32_t frame = 0; frame < count; ++frame) {
        if (fetch) {
            if (pos >= end) {
                if (L == 0) break;
                if (ch.pingPong) {
                    pos = end;
                    back = !back;
                } else {
                    while (pos >= end) pos -= L;
                }
            }
            if (back && pos <= ch.loopStart) {
                back = false;
                pos = ch.loopStart;
            }
            uint32_t nx = pos + pointSize;
            if (nx >= end) nx = L != 0 ? ch.loopStart : pos;
            // At the turn at the loop's end the loop's last point is read.
            a = ReadPoint(ch, pos >= end ? end - pointSize : pos, path.sixteenBitOutput);
            b = ReadPoint(ch, nx, path.sixteenBitOutput);
        }
        const int32_t f = static_cast<int32_t>(frac >> 24);
        const int32_t v = ((256 - f) * a + f * b) >> 8;
        if (path.sixteenBitOutput) {
            const int32_t s = ((v - 32768) * g) >> 6;
            if (path.stereo) {
                mix[0] += (s * (16 - pan)) >> 4;
                mix[1] += (s * pan) >> 4;
            } else {
                mix[0] += s;
            }
        } else {
            const int32_t s = (g * (v - 128)) >> 6;
            if (path.stereo) {
                mix[0] += (15 - pan) * s / 15;
                mix[1] += pan * s / 15;
            } else {
                mix[0] += s;
            }
        }
        mix += path.stereo ? 2 : 1;

        uint32_t adv;
        if (!back) {
            const uint32_t old = frac;
            frac += ch.stepFraction;
            adv = ch.stepInteger + (frac < old ? 1 : 0);
            pos += adv;
            if (ch.is16Bit) pos += adv;
        } else {
            const uint32_t old = frac;
            frac -= ch.stepFraction;
            adv = ch.stepInteger + (frac > old ? 1 : 0);
            pos = pos > adv ? pos - adv : 0;
            if (ch.is16Bit) pos = pos > adv ? pos - adv : 0;
        }
        fetch = adv != 0;
    }
    ch.position = pos;
    ch.positionFraction = frac;
    ch.backward = back ? 1 : 0;
}

}  // namespace kelpa::test
