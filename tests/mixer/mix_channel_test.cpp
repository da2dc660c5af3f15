// The channel mixer's rules, each shown on a small channel record.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mixer/mix_buffers.h"
#include "tests/mixer/mixer_fixture.h"

using namespace kelpa;
using namespace kelpa::test;

namespace {

// s = ((v - 32768) x 63) >> 6 for a full-volume channel on the 16-bit path.
int32_t Full16(int32_t v) { return ((v - 32768) * 63) >> 6; }

struct PositionCase {
    const char* what;
    bool is16;
    uint32_t length, loopStart, loopLength;
    bool pingPong;
    uint32_t position;
    bool backward;
    uint32_t stepInteger;
    uint16_t frames;
    uint32_t expectedPosition;
    bool expectedBackward;
};

// A channel playing `data` with the given loop.
ChannelState& PlayLoop(ChannelState& channel, const std::vector<uint8_t>& data, bool is16, uint32_t loopStart,
                       uint32_t loopLength, bool pingPong) {
    ChannelState& ch = Play(channel, data, is16);
    ch.loopStart = loopStart;
    ch.loopLength = loopLength;
    ch.pingPong = pingPong;
    return ch;
}

TEST(MixChannel, MovesThroughSamplesAndLoops) {
    const PositionCase cases[] = {
        {"no loop: the last point is never current", false, 10, 0, 0, false, 0, false, 1, 20, 9, false},
        {"forward loop: wraps at the next fetch", false, 1500, 1000, 500, false, 1499, false, 3, 1, 1502, false},
        {"forward loop: 1500 + 2 wraps to 1000 + 2", false, 1500, 1000, 500, false, 1499, false, 3, 2, 1005, false},
        {"forward loop: far beyond it wraps into it", false, 1500, 1000, 500, false, 10123, false, 0, 1, 1123, false},
        {"ping-pong: turns at the loop end", false, 300, 100, 100, true, 199, false, 1, 2, 199, true},
        {"ping-pong: turns at the loop start", false, 300, 100, 100, true, 101, true, 1, 2, 101, false},
        {"ping-pong from 0: stops at 0 and turns", false, 300, 0, 100, true, 3, true, 5, 2, 5, false},
        {"16-bit: odd loop length loops over 500", true, 1000, 200, 501, false, 698, false, 1, 2, 202, false},
        {"16-bit: a loop of length 1 is none", true, 1000, 200, 1, false, 996, false, 1, 3, 1000, false},
        {"16-bit ping-pong: turns at the loop end", true, 400, 100, 200, true, 298, false, 1, 2, 298, true},
        {"zero step: stays put", false, 300, 0, 0, false, 50, false, 0, 100, 50, false},
    };
    MixerFixture song;
    for (const PositionCase& c : cases) {
        const std::vector<uint8_t> data(c.length, 200);
        ChannelState& ch = PlayLoop(song.Channel(0), data, c.is16, c.loopStart, c.loopLength, c.pingPong);
        ch.position = c.position;
        ch.backward = c.backward;
        ch.stepInteger = c.stepInteger;
        ASSERT_EQ(song.mixer.MixChannel(0, 0, c.frames), 0) << c.what;
        EXPECT_EQ(ch.position, c.expectedPosition) << c.what;
        EXPECT_EQ(ch.backward, c.expectedBackward) << c.what;
    }
}

TEST(MixChannel, ASilentChannelMovesOnAsAMixedOneAndAddsNothing) {
    // At volume 0 nothing is mixed, but the position must end where mixing leaves it:
    // through long stretches, loop wraps, ping-pong turns and the sample's end.
    struct Case {
        const char* what;
        bool is16;
        uint32_t length, loopStart, loopLength;
        bool pingPong;
        uint32_t stepInteger, stepFraction;
        uint16_t frames;
    } cases[] = {
        {"long stretch, fractional step", false, 100000, 0, 0, false, 0, 0x9E3779B9u, 1024},
        {"forward loop, many wraps", false, 3000, 1000, 333, false, 2, 0x12345678u, 1024},
        {"ping-pong loop, many turns", false, 3000, 1000, 77, true, 1, 0x80000001u, 1000},
        {"no loop: ends inside the block", false, 700, 0, 0, false, 1, 0x40000000u, 1024},
        {"16-bit forward loop of odd length", true, 5000, 1000, 1001, false, 1, 0xC0000000u, 1024},
        {"16-bit ping-pong", true, 5000, 1000, 400, true, 3, 0x0F0F0F0Fu, 1024},
    };
    for (const uint8_t output : {0, 1}) {  // mono 16-bit, stereo 8-bit
        MixerFixture song(output, !output);
        song.State().globalVolume = 64;
        for (const Case& c : cases) {
            const std::vector<uint8_t> data(c.length, 200);
            ChannelState ends[2];
            for (const uint8_t volume : {64, 0}) {
                ChannelState& ch = PlayLoop(song.Channel(0), data, c.is16, c.loopStart, c.loopLength, c.pingPong);
                ch.stepInteger = c.stepInteger;
                ch.stepFraction = c.stepFraction;
                ch.volume = volume;
                std::fill(g_pMixBuffer, g_pMixBuffer + 2 * kBlockFrames, 0);
                ASSERT_EQ(song.mixer.MixChannel(0, 0, c.frames), 0) << c.what;
                ends[volume == 0] = ch;
            }
            EXPECT_TRUE(std::all_of(g_pMixBuffer, g_pMixBuffer + 2 * kBlockFrames, [](int32_t v) { return v == 0; }))
                << c.what;
            EXPECT_EQ(ends[1].position, ends[0].position) << c.what;
            EXPECT_EQ(ends[1].positionFraction, ends[0].positionFraction) << c.what;
            EXPECT_EQ(ends[1].backward, ends[0].backward) << c.what;
        }
    }
}

TEST(MixChannel, ASampleWithoutLoopEndsAndAddsNothingAfterwards) {
    MixerFixture song(0, 1);
    const std::vector<uint8_t> data(10, 255);
    ChannelState& ch = Play(song.Channel(0), data, false);
    ASSERT_EQ(song.mixer.MixChannel(0, 0, 20), 0);
    ASSERT_EQ(song.mixer.MixChannel(0, 20, 20), 0);
    for (int k = 0; k < 40; ++k) EXPECT_EQ(g_pMixBuffer[k], k < 9 ? Full16(255 << 8) : 0) << k;
    EXPECT_EQ(ch.position, 9u);
}

// The turn at the end of a bidirectional loop sounds the loop's last point, whether
// the loop ends at the sample's end (nothing may be read there) or before it.
TEST(MixChannel, TheTurnAtALoopEndReadsTheLoopsLastPoint) {
    for (const uint32_t length : {200u, 300u}) {
        MixerFixture song(0, 1);
        std::vector<uint8_t> data(length, 128);
        data[199] = 228;
        if (length > 200) data[200] = 28;
        ChannelState& ch = Play(song.Channel(0), data, false);
        ch.loopStart = 100;
        ch.loopLength = 100;
        ch.pingPong = 1;
        ch.position = 199;
        ASSERT_EQ(song.mixer.MixChannel(0, 0, 3), 0);
        // 199 forwards, the turn at 200, 199 backwards: each weighs 199 fully.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g_pMixBuffer[k], Full16(228 << 8)) << length << " frame " << k;
        EXPECT_EQ(ch.position, 198u);
        EXPECT_EQ(ch.backward, 1);
    }
}

// Positions no note gives a 16-bit sample (odd, or on its last byte) read only
// points that lie wholly inside the data.
TEST(MixChannel, OddPositionsOnA16BitSampleReadInsideIt) {
    const std::vector<uint8_t> data{0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40};
    for (const uint8_t out16 : {0, 1}) {
        MixerFixture song(0, out16);
        ChannelState& ch = Play(song.Channel(0), data, true);
        ch.loopLength = 8;
        ch.position = 7;
        ch.stepInteger = 0;
        ASSERT_EQ(song.mixer.MixChannel(0, 0, 1), 0);
        // The point at byte 6 (0x4000), weighed fully.
        EXPECT_EQ(g_pMixBuffer[0], out16 ? Full16(0x4000) : kMixRest8 + ((63 * (0x40 - 128)) >> 6));
    }
}

TEST(MixChannel, AZeroStepRepeatsOneInterpolatedValue) {
    MixerFixture song(0, 1);
    const std::vector<uint8_t> data{0, 200, 50};
    ChannelState& ch = Play(song.Channel(0), data, false);
    ch.stepInteger = 0;
    ch.positionFraction = 0x80000000u;
    ASSERT_EQ(song.mixer.MixChannel(0, 0, 100), 0);
    for (int k = 0; k < 100; ++k) ASSERT_EQ(g_pMixBuffer[k], Full16(100 << 8)) << k;
    EXPECT_EQ(ch.position, 0u);
    EXPECT_EQ(ch.positionFraction, 0x80000000u);
}

TEST(MixChannel, ACutChannelAddsNothing) {
    MixerFixture song(0, 1);
    const std::vector<uint8_t> data{0, 200, 50};
    ChannelState& ch = Play(song.Channel(0), data, false);
    ch.stepInteger = 0;
    ch.cut = 1;
    const int32_t before = g_pMixBuffer[0];
    ASSERT_EQ(song.mixer.MixChannel(0, 0, 100), 0);
    // No level is held where the note was cut, so the output carries no offset.
    for (int k = 0; k < 100; ++k) ASSERT_EQ(g_pMixBuffer[k], before) << k;
}

struct VolumeCase {
    uint8_t volume;
    int8_t tremoloOffset;
    uint8_t globalVolume;
    int32_t expectedScale;  // g
};

TEST(MixChannel, LimitsTheVolume) {
    const VolumeCase cases[] = {
        {40, -5, 64, 35}, {3, -5, 64, 0},   {64, 0, 64, 63}, {63, 0, 64, 63}, {100, 0, 64, 63},
        {200, 0, 64, 0},  {60, 10, 64, 63}, {63, 0, 32, 31}, {64, 0, 0, 0},   {64, 0, 200, 63},
    };
    MixerFixture song(0, 1);
    const std::vector<uint8_t> data = Constant16(4, 0x8400);  // 1024 above the centre
    for (const VolumeCase& c : cases) {
        ChannelState& ch = Play(song.Channel(0), data, true);
        ch.volume = c.volume;
        ch.tremoloOffset = c.tremoloOffset;
        ch.stepInteger = 0;
        song.State().globalVolume = c.globalVolume;
        g_pMixBuffer[0] = 0;
        ASSERT_EQ(song.mixer.MixChannel(0, 0, 1), 0);
        EXPECT_EQ(g_pMixBuffer[0], (1024 * c.expectedScale) >> 6)
            << "volume " << int{c.volume} << " tremolo " << int{c.tremoloOffset} << " global " << int{c.globalVolume};
    }
}

TEST(MixChannel, The8BitPathNeverUsesVolumeRow64) {
    MixerFixture song(0, 0);
    const std::vector<uint8_t> data(4, 255);
    for (const uint8_t volume : {63, 64}) {
        ChannelState& ch = Play(song.Channel(0), data, false);
        ch.volume = volume;
        g_pMixBuffer[0] = kMixRest8;
        ASSERT_EQ(song.mixer.MixChannel(0, 0, 1), 0);
        EXPECT_EQ(g_pMixBuffer[0] - kMixRest8, 125) << int{volume};  // row 63; row 64 gives 127
    }
}

struct PanCase {
    uint8_t out16;
    uint8_t sampleValue;  // 8-bit sample, full volume
    uint8_t pan;
    int32_t left, right;
};

TEST(MixChannel, PansByPathRules) {
    const PanCase cases[] = {
        // 16-bit output, s = 16128: sixteenths, pan 15 keeps 1/16 on the left.
        {1, 0xC0, 0, 16128, 0},
        {1, 0xC0, 15, 1008, 15120},
        {1, 0xC0, 8, 8064, 8064},
        // 8-bit output, s = 125 or -126: fifteenths through the pan table.
        {0, 255, 0, 125, 0},
        {0, 255, 15, 0, 125},
        {0, 255, 8, 58, 66},
        {0, 0, 8, -58, -67},
    };
    for (const PanCase& c : cases) {
        MixerFixture song(1, c.out16);
        const std::vector<uint8_t> data(4, c.sampleValue);
        Play(song.Channel(0), data, false);
        song.State().channelPan[0] = c.pan;
        ASSERT_EQ(song.mixer.MixChannel(0, 0, 1), 0);
        const int32_t rest = c.out16 ? 0 : kMixRest8;
        EXPECT_EQ(g_pMixBuffer[0] - rest, c.left) << "out16 " << int{c.out16} << " pan " << int{c.pan};
        EXPECT_EQ(g_pMixBuffer[1] - rest, c.right) << "out16 " << int{c.out16} << " pan " << int{c.pan};
    }
}

TEST(MixChannel, ClearsTheFlagsOfAChannelItRenders) {
    MixerFixture song;
    const std::vector<uint8_t> data(8, 128);
    Play(song.Channel(0), data, false).flags = 15;
    song.Channel(1).flags = 15;  // no sample: silent, flags kept
    EXPECT_EQ(song.mixer.MixChannel(0, 0, 4), 0);
    EXPECT_EQ(song.mixer.MixChannel(1, 0, 4), 0);
    EXPECT_EQ(song.Channel(0).flags, 0);
    EXPECT_EQ(song.Channel(1).flags, 15);
    EXPECT_EQ(song.Channel(1).position, 0u);
}

TEST(MixChannel, StopsAtTheBlocksEnd) {
    MixerFixture song;
    const std::vector<uint8_t> data(4000, 255);
    ChannelState& ch = Play(song.Channel(0), data, false);
    ASSERT_EQ(song.mixer.MixChannel(0, 1000, 100), 0);
    EXPECT_EQ(ch.position, 24u);
    ASSERT_EQ(song.mixer.MixChannel(0, 1024, 100), 0);
    EXPECT_EQ(ch.position, 24u);
}

TEST(MixChannel, Failures) {
    MixerFixture song;
    EXPECT_EQ(song.mixer.MixChannel(64, 0, 1), ERR_BAD_CHANNEL);
    EXPECT_EQ(song.mixer.lastStatus, ERR_BAD_CHANNEL);

    song.mixer.lastStatus = 0;
    CPlayState* state = song.module->currentPlayState;
    song.module->currentPlayState = nullptr;
    EXPECT_EQ(song.mixer.MixChannel(0, 0, 1), ERR_BAD_CHANNEL);
    EXPECT_EQ(song.mixer.lastStatus, ERR_BAD_CHANNEL);
    song.module->currentPlayState = state;

    CMixer detached;
    EXPECT_EQ(detached.MixChannel(0, 0, 1), ERR_NO_MODULE);
    EXPECT_EQ(detached.lastStatus, ERR_NO_MODULE);
}

}  // namespace
