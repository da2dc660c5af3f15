// Every real file of the corpus, all three formats: opened, started, and 60 seconds of
// song rendered with the file's own channel settings, twice. The output must hold sound
// and be the same bytes both times. Runs in the sanitizer build too, where it proves that
// real songs never make the engine or the mixer touch memory outside their buffers.
#include <gtest/gtest.h>

#include <string>

#include "mixer/mix_buffers.h"
#include "mixer/mixer.h"
#include "module/module_factory.h"
#include "tests/support/corpus.h"
#include "tests/support/test_name.h"

using namespace kelpa;
using namespace kelpa::test;

namespace {

constexpr int kBlocks = 60 * 44100 / kBlockFrames;

struct Rendered {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over every output byte
    bool sound = false;
};

Rendered RenderSong(const std::string& path) {
    Rendered out;
    auto module = CreateModuleForPath(path);
    EXPECT_NE(module, nullptr) << path;
    if (!module) return out;
    EXPECT_EQ(OpenModule(*module, path), 0) << path;
    CMixer mixer;
    mixer.module = module.get();
    EXPECT_EQ(mixer.StartPlayState(0, 0, 44100, 1, 1, 1, 0, nullptr), 0) << path;
    for (int block = 0; block < kBlocks; ++block) {
        ClearOutputBlock();
        mixer.RenderBlock();
        for (int i = 0; i < kOutputBlockBytes; ++i) {
            out.hash = (out.hash ^ g_pOutputBlock[i]) * 1099511628211ull;
            out.sound |= g_pOutputBlock[i] != 0;
        }
    }
    return out;
}

std::vector<std::string> AllCorpusFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"s3m", "mod", "it"}) {
        for (const std::string& file : CorpusFiles(folder)) files.push_back(file);
    }
    return files;
}

class CorpusRender : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusRender, HoldsSoundAndRepeatsExactly) {
    const Rendered first = RenderSong(GetParam());
    const Rendered second = RenderSong(GetParam());
    EXPECT_TRUE(first.sound) << GetParam();
    EXPECT_EQ(first.hash, second.hash) << GetParam();
}

std::string FileName(const ::testing::TestParamInfo<std::string>& info) {
    return TestName(info.param.substr(info.param.find_last_of('/') + 1));
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusRender, ::testing::ValuesIn(AllCorpusFiles()), FileName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusRender);

}  // namespace
