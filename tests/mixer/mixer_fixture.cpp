#include "tests/mixer/mixer_fixture.h"

#include <gtest/gtest.h>

#include "tests/support/module_fixture.h"

namespace kelpa::test {

S3MBuilder QuietSong() {
    S3MBuilder song;
    song.Channels({0, 8, 1, 9});
    song.AddPattern();
    return song;
}

MixerFixture::MixerFixture(uint8_t stereo, uint8_t sixteenBit, const S3MBuilder& song)
    : module(StartedModule<CS3MModule>(song.Build())) {
    mixer.module = module.get();
    EXPECT_EQ(mixer.StartPlayState(0, 0, 44100, stereo, sixteenBit, 1, 0, nullptr), 0);
}

ChannelState& Play(ChannelState& channel, const std::vector<uint8_t>& data, bool sixteenBit) {
    channel.sampleData = const_cast<uint8_t*>(data.data());
    channel.lastIndex = static_cast<uint32_t>(data.size() - 1);
    channel.loopStart = 0;
    channel.loopLength = 0;
    channel.is16Bit = sixteenBit ? 1 : 0;
    channel.pingPong = 0;
    channel.backward = 0;
    channel.position = 0;
    channel.positionFraction = 0;
    channel.stepInteger = 1;
    channel.stepFraction = 0;
    channel.volume = 64;
    channel.tremoloOffset = 0;
    return channel;
}

std::vector<uint8_t> Constant16(uint32_t points, uint16_t value) {
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < points; ++i) {
        data.push_back(static_cast<uint8_t>(value));
        data.push_back(static_cast<uint8_t>(value >> 8));
    }
    return data;
}

}  // namespace kelpa::test
