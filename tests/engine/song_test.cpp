// Real songs of other authors played from start to end without looping: the song time
// at which the engine ends them against the duration a reference player reports.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "module/module_factory.h"
#include "tests/support/corpus.h"
#include "tests/support/module_fixture.h"

namespace {

using namespace kelpa;
using namespace kelpa::test;

struct SongCase {
    const char* file;  // within the corpus
    double seconds;    // as `openmpt123 --subsong 0 --info` reports the duration
};

const SongCase kSongs[] = {
    {"s3m/gl-117-data__electro.s3m", 56.533},      // speed and tempo changes (A, T)
    {"s3m/madbomber-data__fdn-arab.s3m", 138.239}, // D, F, G and S8
    {"s3m/pathogen__music.s3m", 95.999},           // D, and B00 on the last row
    {"mod/ironseed-data__INTRO1.MOD", 243.783},    // orders past the song-length byte
    {"mod/tecnoballz-data__gardien-go.mod", 83.199},
    {"mod/tecnoballz-data__mon-lapin_reg-zbb.mod", 301.679},  // pattern delays (EE)
    {"mod/rockdodger__front_1.mod", 51.199},       // a jump to the next order (B)
};

// Far more ticks than any of these songs needs, so a failing song cannot hang the test.
constexpr int kTickBound = 100000;

TEST(Songs, EndAfterTheirIntendedDuration) {
    KELPA_REQUIRE_CORPUS();
    for (const SongCase& song : kSongs) {
        SCOPED_TRACE(song.file);
        const std::string path = CorpusDir() + "/" + song.file;
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            ADD_FAILURE() << "missing from the corpus";
            continue;
        }
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::unique_ptr<CModule> opened = CreateModuleForPath(path);
        ASSERT_NE(opened, nullptr);
        CModule& module = *opened;
        ASSERT_EQ(OpenImage(module, image), 0);
        ASSERT_EQ(module.InitPlayState(0, 0, 1, 0, 0, nullptr, nullptr), 0);
        CPlayState& state = *module.currentPlayState;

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
        EXPECT_EQ(status, ERR_SONG_END);
        EXPECT_NEAR(state.elapsedSeconds, song.seconds, song.seconds * 0.01);
    }
}

}  // namespace
