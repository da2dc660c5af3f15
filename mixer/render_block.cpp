// Rendering a block: each active stream's channels are mixed tick by tick into the
// mix buffer, then the stream's sums are added to the output block.
#include <algorithm>

#include "mixer/mix_buffers.h"
#include "mixer/mixer.h"

namespace {

// 8-bit output: each sum through the clip table, added to the byte already there
// (streams add up modulo 256); the sum goes back to its rest value.
void AddClipped8(int count) {
    for (int k = 0; k < count; ++k) {
        const int32_t sum = std::clamp<int32_t>(g_pMixBuffer[k], 0, kClipTableSize - 1);
        g_pOutputBlock[k] = static_cast<uint8_t>(g_pOutputBlock[k] + g_pClipTable[sum]);
        g_pMixBuffer[k] = kMixRest8;
    }
}

// 16-bit output: each sum scaled down and added to the little-endian sample already
// there. The total saturates, so a loud song or an effect on top of it clips
// instead of wrapping round into clicks.
void AddSaturated16(int count, int shift) {
    uint8_t* out = g_pOutputBlock;
    for (int k = 0; k < count; ++k, out += 2) {
        const int32_t current = static_cast<int16_t>(static_cast<uint16_t>(out[0] | (out[1] << 8)));
        const int32_t sum = std::clamp<int32_t>(current + (g_pMixBuffer[k] >> shift), -32768, 32767);
        out[0] = static_cast<uint8_t>(sum);
        out[1] = static_cast<uint8_t>(sum >> 8);
        g_pMixBuffer[k] = 0;
    }
}

}  // namespace

Status CMixer::RenderBlock() {
    if (!module) return lastStatus = ERR_NO_MODULE;
    for (uint32_t index = 0; SelectStream(index) == 0; ++index) {
        // A paused stream's play state does not advance.
        if (!currentStream->active) continue;
        RenderStream();
        if (!g_pMixBuffer) continue;
        const CPlayState* state = module->currentPlayState;
        const bool stereo = (state ? state->stereo : module->stereo) != 0;
        const int values = stereo ? kMixBufferValues : kBlockFrames;
        if (!currentStream->sixteenBit) {
            AddClipped8(values);
        } else {
            AddSaturated16(values, stereo ? 2 : 3);
        }
    }
    return 0;
}

Status CMixer::RenderStream() {
    if (!module) return lastStatus = ERR_NO_MODULE;
    if (!currentStream) return ERR_NO_CURRENT;
    MixStream& stream = *currentStream;
    stream.chunkLength = 0;
    stream.blockPosition = 0;
    // A tick cut by the previous block's end is finished first.
    int32_t length = stream.samplesLeftInTick ? stream.samplesLeftInTick : stream.samplesPerTick;
    for (;;) {
        stream.samplesLeftInTick = 0;
        const int32_t over = stream.blockPosition + length - kBlockFrames;
        if (over >= 0) {
            length -= over;
            stream.samplesLeftInTick = static_cast<uint16_t>(over);
        }
        stream.chunkLength = static_cast<uint16_t>(length);
        for (int channel = 0; channel < kChannelCount; ++channel) {
            if (module->channelEnabled[channel]) {
                MixChannel(static_cast<uint8_t>(channel), stream.blockPosition, stream.chunkLength);
            }
        }
        // The tick runs once its last frame is mixed, so ticks keep their length
        // across blocks; a tempo it changes sets the length of the ticks after it.
        if (stream.samplesLeftInTick == 0) {
            const uint8_t tempo = CurrentTempo();
            module->Tick(stream.rate);
            const uint8_t newTempo = CurrentTempo();
            if (newTempo != tempo) SetSamplesPerTick(newTempo);
        }
        stream.blockPosition = static_cast<uint16_t>(stream.blockPosition + stream.chunkLength);
        if (stream.blockPosition >= kBlockFrames) break;
        length = stream.samplesPerTick;
    }
    return 0;
}
