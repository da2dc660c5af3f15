// The real IT files of the corpus: each opens, and the module holds what the file says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "module/it_module.h"
#include "tests/support/corpus.h"
#include "tests/support/temp_dir.h"

using namespace kelpa::test;

namespace {

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

TEST(ITCorpus, EveryFileOpensWithItsHeaderValues) {
    KELPA_REQUIRE_CORPUS();
    const auto files = CorpusFiles("it");
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        CITModule module;
        ASSERT_EQ(module.Load(path.c_str()), 0) << path;
        ASSERT_EQ(module.CheckFormat(), 0) << path;
        ASSERT_EQ(module.Start(), 0) << path;
        EXPECT_EQ(module.imageSize, bytes.size()) << path;
        EXPECT_EQ(module.globalVolume, bytes[48] / 2) << path;
        EXPECT_EQ(module.masterVolume, bytes[49]) << path;
        EXPECT_EQ(module.initialSpeed, bytes[50]) << path;
        EXPECT_EQ(module.initialTempo, bytes[51]) << path;
        EXPECT_EQ(module.stereo, bytes[44] & 1) << path;

        const uint32_t orders = U16(bytes, 32), instruments = U16(bytes, 34);
        const uint32_t samples = U16(bytes, 36), patterns = U16(bytes, 38);
        EXPECT_EQ(module.orderCount, orders & 0xFF) << path;
        for (uint32_t i = 0; i < orders && i < kMaxOrders; ++i) EXPECT_EQ(module.orders[i], bytes[192 + i]) << path;

        uint32_t channels = 0;
        for (int c = 0; c < kChannelCount; ++c) {
            EXPECT_EQ(module.channelEnabled[c], bytes[64 + c] < 128 ? 1 : 0) << path << " channel " << c;
            EXPECT_LE(module.channelPan[c], 15) << path;
            if (bytes[64 + c] < 128) channels = c + 1;
        }
        EXPECT_EQ(module.channelCount, channels) << path;

        const size_t sampleTable = 192 + orders + 4 * instruments;
        for (uint32_t s = 0; s < samples && s < kMaxSamples; ++s) {
            const CSample* sample = module.SampleAt(s + 1);
            ASSERT_NE(sample, nullptr) << path << " sample " << s + 1;
            const size_t h = U32(bytes, sampleTable + 4 * s);
            if (sample->data) {
                EXPECT_EQ(sample->middleCRate, U32(bytes, h + 60) / 2) << path << " sample " << s + 1;
            }
            EXPECT_EQ(sample->data != nullptr, (bytes[h + 18] & 1) && U32(bytes, h + 48) > 0) << path;
            EXPECT_EQ(sample->is16Bit, (bytes[h + 18] >> 1) & 1) << path;
        }
        const size_t patternTable = sampleTable + 4 * samples;
        for (uint32_t p = 0; p < patterns && p < kMaxPatterns; ++p) {
            const size_t o = U32(bytes, patternTable + 4 * p);
            EXPECT_EQ(module.patternData[p], o ? module.image + o + 8 : nullptr) << path << " pattern " << p;
        }
        const std::string title(reinterpret_cast<const char*>(bytes.data()) + 4,
                                strnlen(reinterpret_cast<const char*>(bytes.data()) + 4, 25));
        EXPECT_EQ(std::string(module.Title()), title) << path;
    }
}

}  // namespace
