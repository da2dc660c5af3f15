// The demo song in data/ is what its generator writes, and it uses the effects it
// was written to show.
#include "data/demo_song.h"

#include <gtest/gtest.h>

#include <set>

#include "module/s3m_module.h"
#include "tests/support/module_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(DemoSong, TheGeneratorReproducesTheCommittedFile) {
    const std::vector<uint8_t> committed = kelpa::test::ReadFileBytes(KELPA_DEMO_SONG);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(kelpa::demo::MakeDemoSong(), committed)
        << "data/demo.s3m is out of date: cmake --build build --target demo-song";
}

TEST(DemoSong, UsesArpeggioVibratoSlidesPortamentoAndABreak) {
    auto module = kelpa::test::StartedModule<CS3MModule>(kelpa::demo::MakeDemoSong());
    EXPECT_GE(module->channelCount, 6u);
    std::set<char> effects;
    for (uint8_t* pattern : module->patternData) {
        uint8_t* cursor = pattern;
        for (int row = 0; cursor && row < kRowsPerPattern; ++row) {
            PatternCell cells[kChannelCount];
            for (PatternCell& cell : cells) cell = {255, 255, 255, 255, 255, 255};
            module->DecodeRow(cells, &cursor);
            for (const PatternCell& cell : cells) {
                if (cell.effect >= 1 && cell.effect <= 26) effects.insert(static_cast<char>('A' + cell.effect - 1));
            }
        }
    }
    for (char effect : {'C', 'D', 'E', 'F', 'G', 'H', 'J'}) EXPECT_EQ(effects.count(effect), 1u) << effect;
}

}  // namespace
