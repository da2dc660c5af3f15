// A plain frame-by-frame resampler that follows the channel mixing rules literally,
// one frame at a time. The tests hold the optimised mixer to it.
#pragma once

#include <cstdint>

#include "engine/play_state.h"

namespace kelpa::test {

struct ReferencePath {
    bool sixteenBitOutput;
    bool stereo;
    uint8_t globalVolume;  // the play state's
    uint8_t pan;           // the channel's, from the play state
};

// Mixes `count` frames of `channel` into `mix` (the frame at the mix offset) and
// updates the channel as the mixer does.
void ReferenceMixChannel(ChannelState& channel, const ReferencePath& path, int32_t* mix, uint32_t count);

}  // namespace kelpa::test
