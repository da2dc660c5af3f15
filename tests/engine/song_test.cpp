// Real songs of other authors played from start to end without looping: the song time
// at which the engine ends them against the duration a reference player reports.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/song_timeline.h"
#include "module/s3m_module.h"
#include "tests/support/corpus.h"
#include "tests/support/module_fixture.h"

namespace {

using namespace kelpa;
using namespace kelpa::test;

struct SongCase {
    const char* file;
    double seconds;  // as `openmpt123 --info` reports the duration
    bool endsOnJump; // a jump back in the last row ends it, not the end marker
};

const SongCase kSongs[] = {
    {"gl-117-data__electro.s3m", 56.533, false},      // speed and tempo changes (A, T)
    {"madbomber-data__fdn-arab.s3m", 138.239, false}, // D, F, G and S8
    {"pathogen__music.s3m", 95.999, true},            // D, and B00 on the last row
};

// Far more ticks than any of these songs needs, so a failing song cannot hang the test.
constexpr int kTickBound = 100000;

TEST(Songs, EndAfterTheirIntendedDuration) {
    KELPA_REQUIRE_CORPUS();
    for (const SongCase& song : kSongs) {
        SCOPED_TRACE(song.file);
        std::ifstream file(CorpusDir() + "/s3m/" + song.file, std::ios::binary);
        if (!file) {
            ADD_FAILURE() << "missing from the corpus";
            continue;
        }
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        CS3MModule module;
        ASSERT_EQ(OpenImage(module, image), 0);
        ASSERT_EQ(module.InitPlayState(0, 0, 1, 0, 0, nullptr, nullptr), 0);
        CPlayState& state = *module.currentPlayState;
        // The measurement the player makes at open agrees, and leaves the song at its start.
        const SongTimeline timeline = MeasureSong(module, 44100);
        EXPECT_TRUE(timeline.ended);
        EXPECT_NEAR(timeline.seconds, song.seconds, song.seconds * 0.01);

        Status status = 0;
        int ticks = 0;
        while (state.playing && ticks < kTickBound) {
            for (ChannelState& channel : state.channels) channel.flags = 0;  // as the mixer's rendering does
            status = module.Tick(44100);
            ++ticks;
        }
        EXPECT_LT(ticks, kTickBound);
        EXPECT_EQ(state.playing, 0);
        EXPECT_EQ(module.currentPlayState, &state);  // the song's own play state stays current
        EXPECT_EQ(status, song.endsOnJump ? 0 : ERR_SONG_END);
        EXPECT_NEAR(state.elapsedSeconds, song.seconds, song.seconds * 0.01);
    }
}

}  // namespace
