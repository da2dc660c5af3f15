// The optimised channel mixer against the plain frame-by-frame one, on many random
// channel states: every output path, loops, bidirectional loops, 16-bit samples,
// zero and large steps, positions at and beyond the ends.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mixer/mix_buffers.h"
#include "tests/mixer/mix_reference.h"
#include "tests/mixer/mixer_fixture.h"

using namespace kelpa;
using namespace kelpa::test;

namespace {

class RandomChannels {
public:
    explicit RandomChannels(uint32_t seed) : m_random(seed) {}

    uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(m_random() % n) : 0; }
    uint32_t Any() { return static_cast<uint32_t>(m_random()); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }

    // Fills `data` with a random sample and points `ch` at it with a random state.
    void Make(ChannelState& ch, std::vector<uint8_t>& data) {
        const bool is16 = OneIn(2);
        const uint32_t pointSize = is16 ? 2 : 1;
        const uint32_t points = OneIn(8) ? 1 + Below(4) : OneIn(4) ? 1 + Below(4000) : 1 + Below(300);
        data.resize(points * pointSize);
        for (uint8_t& byte : data) byte = static_cast<uint8_t>(Any());
        const uint32_t length = static_cast<uint32_t>(data.size());
        Play(ch, data, is16);

        if (!OneIn(3)) {
            ch.loopStart = Below(length);
            ch.loopLength = 1 + Below(length - ch.loopStart);
            if (is16 && !OneIn(4)) {
                ch.loopStart &= ~1u;  // as loaded; sometimes left odd in length
                ch.loopLength = (ch.loopLength + 1) & ~1u;
                if (ch.loopStart + ch.loopLength > length) ch.loopLength = length - ch.loopStart;
            }
            ch.pingPong = OneIn(2);
        }
        // Loop fields that point past the data: reads must still stay inside it.
        if (OneIn(30)) {
            ch.loopStart = Below(2 * length);
            ch.loopLength = Below(2 * length);
        }
        // A channel told its sample is huge: the per-frame rules run throughout.
        if (OneIn(50) && ch.loopLength != 0 && ch.loopStart + ch.loopLength <= length) {
            ch.lastIndex = (1u << 30) + Below(1000);
        }

        const uint32_t span = (ch.loopLength ? ch.loopStart + ch.loopLength : length) + 1;
        ch.position = OneIn(5) ? Below(3 * span + 10) : Below(span);
        if (is16 && !OneIn(5)) ch.position &= ~1u;
        ch.positionFraction = OneIn(6) ? 0 : Any();
        ch.backward = ch.pingPong ? OneIn(2) : OneIn(20);

        switch (Below(6)) {
            case 0: ch.stepInteger = 0; ch.stepFraction = OneIn(3) ? 0 : Any() >> Below(12); break;
            case 1: ch.stepInteger = 1; ch.stepFraction = 0; break;
            case 2: ch.stepInteger = 0; ch.stepFraction = Any(); break;
            case 3: ch.stepInteger = 1 + Below(4); ch.stepFraction = Any(); break;
            case 4: ch.stepInteger = Below(400); ch.stepFraction = Any(); break;
            default:
                // Far beyond any pitch; kept off forward loops, whose wrap would take long here.
                if (ch.loopLength == 0 || ch.pingPong) {
                    const uint32_t big[] = {1u << 16, 1u << 20, 0x7FFFFFFFu, 0xFFFFFFFFu, Any()};
                    ch.stepInteger = big[Below(5)];
                } else {
                    ch.stepInteger = Below(40);
                }
                ch.stepFraction = Any();
                break;
        }
        ch.volume = OneIn(4) ? static_cast<uint8_t>(Any()) : static_cast<uint8_t>(Below(65));
        ch.tremoloOffset = OneIn(3) ? static_cast<int8_t>(static_cast<int>(Below(33)) - 16) : 0;
        ch.flags = static_cast<uint8_t>(Any());
    }

private:
    std::mt19937 m_random;
};

TEST(MixChannelReference, MatchesThePlainLoopOnRandomChannels) {
    constexpr int kRounds = 6000;
    RandomChannels random(20240601);
    for (const bool out16 : {false, true}) {
        MixerFixture song(1, out16 ? 1 : 0);
        CPlayState& state = song.State();
        for (int round = 0; round < kRounds; ++round) {
            std::vector<uint8_t> data;
            ChannelState& ch = state.channels[0];
            random.Make(ch, data);
            state.stereo = random.OneIn(2);
            state.globalVolume = random.OneIn(5) ? static_cast<uint8_t>(random.Below(90)) : 64;
            state.channelPan[0] = static_cast<uint8_t>(random.Below(random.OneIn(10) ? 256 : 16));
            const uint16_t offset = static_cast<uint16_t>(random.Below(kBlockFrames));
            const uint16_t count = static_cast<uint16_t>(random.OneIn(4) ? kBlockFrames - offset
                                                                         : random.Below(kBlockFrames - offset + 1));

            std::vector<int32_t> expected(kMixBufferValues);
            for (int32_t& value : expected) value = static_cast<int32_t>(random.Below(4096)) - 2048;
            std::memcpy(g_pMixBuffer, expected.data(), kMixBufferValues * sizeof(int32_t));
            ChannelState want = ch;
            const ReferencePath path{out16, state.stereo != 0, state.globalVolume, state.channelPan[0]};
            ReferenceMixChannel(want, path, expected.data() + (state.stereo ? 2 * offset : offset), count);

            const ChannelState before = ch;
            ASSERT_EQ(song.mixer.MixChannel(0, offset, count), 0);
            const std::vector<int32_t> actual(g_pMixBuffer, g_pMixBuffer + kMixBufferValues);
            const auto describe = [&] {
                return ::testing::Message()
                       << "round " << round << (out16 ? " 16-bit" : " 8-bit") << (state.stereo ? " stereo" : " mono")
                       << " sample " << (before.is16Bit ? 16 : 8) << "-bit lastIndex " << before.lastIndex
                       << " loop " << before.loopStart << "+" << before.loopLength << (before.pingPong ? " ping-pong" : "")
                       << " pos " << before.position << " frac " << before.positionFraction
                       << (before.backward ? " backward" : "") << " step " << before.stepInteger << "."
                       << before.stepFraction << " offset " << offset << " count " << count;
            };
            ASSERT_EQ(actual, expected) << describe();
            ASSERT_EQ(ch.position, want.position) << describe();
            ASSERT_EQ(ch.positionFraction, want.positionFraction) << describe();
            ASSERT_EQ(ch.backward, want.backward) << describe();
            ASSERT_EQ(ch.flags, 0) << describe();
        }
    }
}

}  // namespace
