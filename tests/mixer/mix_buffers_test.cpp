// The shared mixing blocks: table contents, the resets and their lifetime.
#include <gtest/gtest.h>

#include <cstring>

#include "mixer/mix_buffers.h"
#include "tests/mixer/mixer_fixture.h"

using namespace kelpa;
using namespace kelpa::test;

namespace {

// Builds the blocks outside any mixer; freed again at the end of the scope.
struct Blocks {
    explicit Blocks(uint8_t masterVolume, uint8_t sixteenBit = 1) {
        EXPECT_EQ(PrepareBuffers(masterVolume, sixteenBit), 0);
    }
    ~Blocks() { FreeBuffers(); }
};

TEST(MixBuffers, VolumeTableScalesTowardsMinusInfinity) {
    Blocks blocks(48);
    EXPECT_EQ(g_pVolumeTable[32][0], -64);
    EXPECT_EQ(g_pVolumeTable[64][0], -128);
    EXPECT_EQ(g_pVolumeTable[64][255], 127);
    EXPECT_EQ(g_pVolumeTable[63][255], 125);
    EXPECT_EQ(g_pVolumeTable[1][127], -1);  // -1/64 rounds down
    EXPECT_EQ(g_pVolumeTable[1][129], 0);
    for (int v = 0; v <= 64; ++v) EXPECT_EQ(g_pVolumeTable[v][128], 0) << v;
    for (int j = 0; j < 256; ++j) EXPECT_EQ(g_pVolumeTable[0][j], 0) << j;
}

TEST(MixBuffers, PanTableSharesTruncateTowardsZero) {
    Blocks blocks(48);
    for (int m = 0; m < 256; ++m) {
        const int s = m < 128 ? m : m - 256;
        EXPECT_EQ(g_pPanTable[0][m][0], s) << m;
        EXPECT_EQ(g_pPanTable[0][m][1], 0) << m;
        EXPECT_EQ(g_pPanTable[15][m][0], 0) << m;
        EXPECT_EQ(g_pPanTable[15][m][1], s) << m;
    }
    EXPECT_EQ(g_pPanTable[7][255][0], 0);  // s = -1
    EXPECT_EQ(g_pPanTable[7][255][1], 0);
    EXPECT_EQ(g_pPanTable[8][127][0], 59);
    EXPECT_EQ(g_pPanTable[8][127][1], 67);
    EXPECT_EQ(g_pPanTable[8][128][0], -59);  // s = -128
    EXPECT_EQ(g_pPanTable[8][128][1], -68);
}

struct ClipCase {
    uint8_t masterVolume;
    int rampStart, rampLength;  // a and c
};

TEST(MixBuffers, ClipTableRampsWithTheMasterVolume) {
    const ClipCase cases[] = {{0, 0, 2048}, {16, 0, 2048}, {17, 60, 1927}, {48, 683, 682}, {127, 895, 258}};
    for (const ClipCase& c : cases) {
        Blocks blocks(c.masterVolume);
        const int a = c.rampStart, end = c.rampStart + c.rampLength;
        if (a > 0) {
            EXPECT_EQ(g_pClipTable[a - 1], 0) << int{c.masterVolume};
        }
        EXPECT_EQ(g_pClipTable[a], 0) << int{c.masterVolume};
        EXPECT_EQ(g_pClipTable[end - 1], 255) << int{c.masterVolume};
        if (end < kClipTableSize) {
            EXPECT_EQ(g_pClipTable[end], 255) << int{c.masterVolume};
        }
        EXPECT_EQ(g_pClipTable[kClipTableSize - 1], 255) << int{c.masterVolume};
        for (int i = 1; i < kClipTableSize; ++i) ASSERT_LE(g_pClipTable[i - 1], g_pClipTable[i]) << i;
    }
    Blocks blocks(16);
    for (int n = 0; n < kClipTableSize; ++n) ASSERT_EQ(g_pClipTable[n], n / 8) << n;
}

TEST(MixBuffers, ClipTableIsTheSameUpToMasterVolume16AndCentredAt1024) {
    uint8_t at16[kClipTableSize];
    {
        Blocks blocks(16);
        std::memcpy(at16, g_pClipTable, kClipTableSize);
    }
    for (int mv = 0; mv < 256; ++mv) {
        Blocks blocks(static_cast<uint8_t>(mv));
        EXPECT_EQ(g_pClipTable[1024], 128) << mv;
        if (mv <= 16) {
            EXPECT_EQ(std::memcmp(g_pClipTable, at16, kClipTableSize), 0) << mv;
        }
    }
}

TEST(MixBuffers, ResetsForTheOutputWidth) {
    Blocks blocks(48, 0);
    for (int k = 0; k < kOutputBlockBytes; ++k) ASSERT_EQ(g_pOutputBlock[k], 128) << k;
    for (int k = 0; k < kMixBufferValues; ++k) ASSERT_EQ(g_pMixBuffer[k], kMixRest8) << k;

    ASSERT_EQ(PrepareBuffers(48, 1), 0);
    for (int k = 0; k < kOutputBlockBytes; ++k) ASSERT_EQ(g_pOutputBlock[k], 0) << k;
    for (int k = 0; k < kMixBufferValues; ++k) ASSERT_EQ(g_pMixBuffer[k], 0) << k;

    std::memset(g_pOutputBlock, 77, kOutputBlockBytes);
    ClearOutputBlock();
    for (int k = 0; k < kOutputBlockBytes; ++k) ASSERT_EQ(g_pOutputBlock[k], 0) << k;
}

TEST(MixBuffers, ClearOutputBlockWithoutBlocksDoesNothing) {
    ASSERT_EQ(g_pMixBuffer, nullptr);
    ClearOutputBlock();
    EXPECT_EQ(g_pOutputBlock, nullptr);
}

TEST(MixBuffers, ARestartResetsTheBlocksButASoundEffectDoesNot) {
    MixerFixture song(1, 1);
    g_pMixBuffer[5] = 1234;
    g_pOutputBlock[7] = 99;
    ASSERT_EQ(song.mixer.StartPlayState(0, 0, 44100, 1, 1, 1, 0, nullptr), 0);
    EXPECT_EQ(g_pMixBuffer[5], 0);
    EXPECT_EQ(g_pOutputBlock[7], 0);

    g_pMixBuffer[5] = 1234;
    g_pOutputBlock[7] = 99;
    ASSERT_EQ(song.mixer.StartPlayState(3, 0, 44100, 1, 1, 0, 1, nullptr), 0);
    EXPECT_EQ(g_nStreamCount, 2u);
    EXPECT_EQ(g_pMixBuffer[5], 1234);
    EXPECT_EQ(g_pOutputBlock[7], 99);
}

TEST(MixBuffers, TablesComeFromTheFirstMixerAndLiveUntilTheLast) {
    auto first = std::make_unique<MixerFixture>(1, 1, QuietSong().MasterVolumeByte(0x80 | 48));
    const uint8_t* clip = g_pClipTable;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(g_pClipTable[683], 0);
    EXPECT_EQ(g_nMixerCount, 1u);

    auto second = std::make_unique<MixerFixture>(1, 1, QuietSong().MasterVolumeByte(0x80 | 16));
    EXPECT_EQ(g_nMixerCount, 2u);
    EXPECT_EQ(g_pClipTable, clip);
    EXPECT_EQ(g_pClipTable[683], 0);  // still the ramp of master volume 48, not 683 / 8

    first.reset();
    EXPECT_EQ(g_nMixerCount, 1u);
    EXPECT_EQ(g_pClipTable, clip);
    EXPECT_NE(g_pMixBuffer, nullptr);

    second.reset();
    EXPECT_EQ(g_nMixerCount, 0u);
    EXPECT_EQ(g_pMixBuffer, nullptr);
    EXPECT_EQ(g_pOutputBlock, nullptr);
    EXPECT_EQ(g_pClipTable, nullptr);
    EXPECT_EQ(g_pVolumeTable, nullptr);
    EXPECT_EQ(g_pPanTable, nullptr);
}

}  // namespace
