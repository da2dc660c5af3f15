// The mixer's streams and play states: construction, starts, selection, forwarding.
#include <gtest/gtest.h>

#include "mixer/mix_buffers.h"
#include "tests/mixer/mixer_fixture.h"
#include "tests/support/module_fixture.h"

using namespace kelpa;
using namespace kelpa::test;

namespace {

TEST(Mixer, ConstructionAndDestruction) {
    {
        CMixer mixer;
        EXPECT_EQ(g_nMixerCount, 1u);
        EXPECT_EQ(g_nStreamCount, 1u);
        EXPECT_GE(g_nStreamHighWater, 1u);
        EXPECT_EQ(mixer.lastStatus, 0);
        EXPECT_EQ(mixer.module, nullptr);
        ASSERT_NE(mixer.firstStream, nullptr);
        EXPECT_EQ(mixer.currentStream, mixer.firstStream);
        EXPECT_EQ(mixer.lastStream, mixer.firstStream);
        const MixStream& stream = *mixer.firstStream;
        EXPECT_EQ(stream.rate, 44100u);
        EXPECT_EQ(stream.sixteenBit, 1);
        EXPECT_EQ(stream.active, 0);
        EXPECT_EQ(stream.next, nullptr);
        EXPECT_EQ(stream.prev, nullptr);
    }
    EXPECT_EQ(g_nMixerCount, 0u);
    EXPECT_EQ(g_nStreamCount, 0u);
}

TEST(Mixer, StartPlayStateConfiguresTheStream) {
    const auto image = QuietSong().Tempo(140).Build();
    auto module = StartedModule<CS3MModule>(image);
    CMixer mixer;
    mixer.module = module.get();
    uint32_t id = 0;
    ASSERT_EQ(mixer.StartPlayState(2, 5, 22050, 0, 0, 1, 0, &id), 0);
    const MixStream& stream = *mixer.currentStream;
    EXPECT_EQ(stream.rate, 22050u);
    EXPECT_EQ(stream.sixteenBit, 0);
    EXPECT_EQ(stream.samplesPerTick, 393);  // 22050 x 640 / (140 x 256)
    EXPECT_EQ(stream.samplesLeftInTick, 0);
    EXPECT_EQ(stream.active, 1);
    EXPECT_EQ(id, module->firstPlayState->id);
    EXPECT_EQ(module->firstPlayState->nextOrder, 2);
    EXPECT_EQ(module->firstPlayState->breakRow, 5);
    EXPECT_EQ(module->firstPlayState->stereo, 0);
    EXPECT_NE(g_pMixBuffer, nullptr);
    EXPECT_EQ(g_pMixBuffer[0], kMixRest8);
    EXPECT_EQ(mixer.lastStatus, 0);
}

TEST(Mixer, StartPlayStateFailures) {
    CMixer mixer;
    EXPECT_EQ(mixer.StartPlayState(0, 0, 44100, 1, 1, 1, 0, nullptr), ERR_NO_MODULE);
    EXPECT_EQ(mixer.lastStatus, 0);

    CS3MModule notStarted;
    mixer.module = &notStarted;
    EXPECT_EQ(mixer.StartPlayState(0, 0, 44100, 1, 1, 1, 0, nullptr), ERR_PLAY_STATE_FAILED);
    EXPECT_EQ(mixer.lastStatus, 0);
    EXPECT_EQ(mixer.currentStream->active, 0);
    EXPECT_EQ(g_pMixBuffer, nullptr);
}

TEST(Mixer, ASoundEffectAppendsAPlayStateAndAStream) {
    MixerFixture song;
    const uint32_t highWater = g_nStreamHighWater;
    uint32_t id = 0;
    ASSERT_EQ(song.mixer.StartPlayState(4, 0, 44100, 1, 1, 0, 1, &id), 0);
    MixStream* first = song.mixer.firstStream;
    MixStream* effect = song.mixer.currentStream;
    ASSERT_NE(effect, first);
    EXPECT_EQ(song.mixer.lastStream, effect);
    EXPECT_EQ(first->next, effect);
    EXPECT_EQ(effect->prev, first);
    EXPECT_EQ(effect->active, 1);
    EXPECT_EQ(effect->samplesPerTick, 882);
    EXPECT_EQ(g_nStreamCount, 2u);
    EXPECT_EQ(g_nStreamHighWater, highWater > 2 ? highWater : 2u);
    EXPECT_EQ(song.module->currentPlayState, song.module->lastPlayState);
    EXPECT_EQ(song.module->currentPlayState->id, id);
    EXPECT_EQ(song.module->currentPlayState->loop, 0);
}

TEST(Mixer, SelectStreamPairsStreamsAndPlayStatesByPosition) {
    MixerFixture song;
    ASSERT_EQ(song.mixer.StartPlayState(4, 0, 44100, 1, 1, 0, 1, nullptr), 0);
    MixStream* effect = song.mixer.currentStream;

    ASSERT_EQ(song.mixer.SelectStream(0), 0);
    EXPECT_EQ(song.mixer.currentStream, song.mixer.firstStream);
    EXPECT_EQ(song.module->currentPlayState, song.module->firstPlayState);
    ASSERT_EQ(song.mixer.SelectStream(1), 0);
    EXPECT_EQ(song.mixer.currentStream, effect);
    EXPECT_EQ(song.module->currentPlayState, song.module->lastPlayState);

    EXPECT_EQ(song.mixer.SelectStream(2), ERR_NO_CURRENT);
    EXPECT_EQ(song.mixer.currentStream, effect);
    EXPECT_EQ(song.mixer.lastStatus, 0);

    // Once the effect's play state is gone its stream stays, but has none to pair with.
    ASSERT_EQ(song.module->ReleasePlayState(), 0);
    EXPECT_EQ(song.mixer.SelectStream(1), ERR_NO_CURRENT);
    EXPECT_EQ(song.mixer.SelectStream(0), 0);

    CMixer detached;
    EXPECT_EQ(detached.SelectStream(0), ERR_NO_MODULE);
    EXPECT_EQ(detached.lastStatus, ERR_NO_MODULE);
}

TEST(Mixer, ForwardsPanAndVolumeToThePlayStates) {
    MixerFixture song;
    uint32_t id = 0;
    ASSERT_EQ(song.mixer.StartPlayState(4, 0, 44100, 1, 1, 0, 1, &id), 0);
    CPlayState* effect = song.module->currentPlayState;
    EXPECT_EQ(song.mixer.SetPlayStatePan(id, 11), 0);
    EXPECT_EQ(effect->channelPan[0], 11);
    EXPECT_EQ(song.mixer.SetPlayStatePan(id, 16), ERR_BAD_PAN);
    EXPECT_EQ(song.mixer.SetPlayStateVolume(id, 40), 0);
    EXPECT_EQ(effect->globalVolume, 40);
    EXPECT_EQ(song.mixer.SetPlayStateVolume(id + 100, 40), ERR_ID_NOT_FOUND);
    EXPECT_EQ(song.mixer.lastStatus, 0);

    CMixer detached;
    EXPECT_EQ(detached.SetPlayStatePan(id, 3), ERR_NO_MODULE);
    EXPECT_EQ(detached.lastStatus, ERR_NO_MODULE);
    detached.lastStatus = 0;
    EXPECT_EQ(detached.SetPlayStateVolume(id, 3), ERR_NO_MODULE);
    EXPECT_EQ(detached.lastStatus, ERR_NO_MODULE);
}

struct TickLengthCase {
    uint32_t rate;
    uint8_t tempo;
    uint16_t expected;
};

TEST(Mixer, SamplesPerTick) {
    const TickLengthCase cases[] = {
        {44100, 125, 882}, {44100, 255, 432}, {44100, 32, 3445}, {22050, 125, 441}, {8000, 255, 78},
        {44100, 2, 55125},
        {44100, 1, 44714},  // 110250 kept to 16 bits
        {44100, 0, 44714},  // tempo 0 counts as 1
        {0, 125, 1},        // at least one frame per tick
        {100, 255, 1},
    };
    CMixer mixer;
    for (const TickLengthCase& c : cases) {
        mixer.currentStream->rate = c.rate;
        mixer.currentStream->samplesLeftInTick = 7;
        ASSERT_EQ(mixer.SetSamplesPerTick(c.tempo), 0);
        EXPECT_EQ(mixer.currentStream->samplesPerTick, c.expected) << c.rate << " " << int{c.tempo};
        EXPECT_EQ(mixer.currentStream->samplesLeftInTick, 0);
    }
    mixer.currentStream = nullptr;
    EXPECT_EQ(mixer.SetSamplesPerTick(125), ERR_NO_CURRENT);
    mixer.currentStream = mixer.firstStream;
}

}  // namespace
