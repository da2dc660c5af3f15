// A started song attached to a mixer, for tests that set channel records directly
// instead of letting notes start them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "builders/s3m_builder.h"
#include "mixer/mixer.h"
#include "module/s3m_module.h"

namespace kelpa::test {

// Four enabled channels (0..3) and one empty pattern, so that ticks leave the
// channel records alone.
S3MBuilder QuietSong();

struct MixerFixture {
    // Attaches `song` to the mixer and starts its main play state at order 0, row 0,
    // looping, at 44100 frames per second.
    explicit MixerFixture(uint8_t stereo = 1, uint8_t sixteenBit = 1, const S3MBuilder& song = QuietSong());

    CPlayState& State() { return *module->currentPlayState; }
    ChannelState& Channel(int channel) { return State().channels[channel]; }

    std::unique_ptr<CS3MModule> module;
    CMixer mixer;
};

// Points `channel` at `data` (kept alive by the test) as a sample without loop,
// playing forwards one point per frame at volume 64.
ChannelState& Play(ChannelState& channel, const std::vector<uint8_t>& data, bool sixteenBit);

// `points` copies of one unsigned 16-bit sample value, little-endian.
std::vector<uint8_t> Constant16(uint32_t points, uint16_t value);

}  // namespace kelpa::test
