// Command 32776 on a generator that nothing else in this program draws from, so the
// cues follow from its fixed start.
#include <gtest/gtest.h>

#include "platform/player_lock.h"
#include "tests/output/driver_fixture.h"

namespace kelpa::test {
namespace {

using RandomCue = DriverTest;

TEST_F(RandomCue, StartsNonLoopingPlayStatesAtTheDrawnCues) {
    ActiveSong song(HeldNoteSong());
    driver.OnRandomCue();  // no device: only the draw (41, entry 2)
    ASSERT_EQ(driver.StartSound(64), 0);
    driver.OnRandomCue();  // without an active mixer: only the draw (18467, entry 7)
    song.Publish();
    EXPECT_EQ(g_nPlayStateCount, 1u);

    // The next draws of the generator: 6334 (entry 3: order 37, row 56) and 26500
    // (entry 6: order 38, row 12).
    const Cue expected[] = {{37, 56}, {38, 12}};
    for (const Cue& cue : expected) {
        driver.OnRandomCue();
        PlayerLockGuard lock;
        CPlayState* effect = song.module->lastPlayState;
        ASSERT_NE(effect, song.module->firstPlayState);
        EXPECT_EQ(effect->nextOrder, cue.order);
        EXPECT_EQ(effect->breakRow, cue.row);
        EXPECT_EQ(effect->loop, 0);
        EXPECT_EQ(effect->playing, 1);
        EXPECT_EQ(effect->stereo, 1);
        EXPECT_EQ(song.module->firstPlayState->loop, 1) << "the song goes on as it was";
    }
    EXPECT_EQ(g_nPlayStateCount, 3u);
    EXPECT_EQ(KelpaRand(), 19169);
}

}  // namespace
}  // namespace kelpa::test
