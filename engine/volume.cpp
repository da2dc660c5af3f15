#include "engine/volume.h"

#include "module/module.h"

namespace {

// Rows 1..5: results below 0 become 0.
uint8_t Reduced(unsigned volume, unsigned by) {
    return volume < by ? 0 : static_cast<uint8_t>(volume - by);
}

}  // namespace

uint8_t RetriggeredVolume(uint8_t volume, uint8_t x) {
    const unsigned v = volume;
    switch (x & 15) {
        case 1: return Reduced(v, 1);
        case 2: return Reduced(v, 2);
        case 3: return Reduced(v, 4);
        case 4: return Reduced(v, 8);
        case 5: return Reduced(v, 16);
        // Rows 9..15 stop at 63; rows 6 and 7 are not limited.
        case 6: return static_cast<uint8_t>((2 * v % 256) / 3);
        case 7: return static_cast<uint8_t>(v >> 1);
        case 9: return CeilingVolume(v + 1);
        case 10: return CeilingVolume(v + 2);
        case 11: return CeilingVolume(v + 4);
        case 12: return CeilingVolume(v + 8);
        case 13: return CeilingVolume(v + 16);
        case 14: return CeilingVolume((3 * v % 256) >> 1);
        case 15: return CeilingVolume(2 * v % 256);
        default: return volume;  // 0 and 8 leave it unchanged
    }
}

void CModule::RetriggerVolume(uint8_t channel, uint8_t parameter) {
    if (!currentPlayState || channel >= kChannelCount) return;
    ChannelState& state = currentPlayState->channels[channel];
    state.volume = RetriggeredVolume(state.volume, parameter >> 4);
}
