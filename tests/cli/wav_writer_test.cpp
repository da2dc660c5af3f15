#include "cli/wav_writer.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using kelpa::test::ReadFileBytes;
using kelpa::test::TempDir;

TEST(WavHeader, HoldsTheFormatAndTheSizes) {
    const std::vector<uint8_t> stereo16 = WavHeader({2, 16, 44100}, 4096);
    const std::vector<uint8_t> expected = {
        'R', 'I', 'F', 'F', 0x24, 0x10, 0, 0, 'W', 'A', 'V', 'E',        //
        'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,                       // PCM, 2 channels
        0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0,                // 44100 Hz, 176400 bytes/s
        'd', 'a', 't', 'a', 0, 0x10, 0, 0,
    };
    EXPECT_EQ(stereo16, expected);

    const std::vector<uint8_t> mono8 = WavHeader({1, 8, 44100}, 1024);
    EXPECT_EQ(mono8[22], 1);
    EXPECT_EQ(mono8[28] | mono8[29] << 8 | mono8[30] << 16, 44100);  // one byte a frame
    EXPECT_EQ(mono8[32], 1);
    EXPECT_EQ(mono8[34], 8);

    const std::vector<uint8_t> unknown = WavHeader({2, 16, 44100}, kWavUnknownSize);
    for (size_t at : {4, 40}) {
        EXPECT_EQ(unknown[at] & unknown[at + 1] & unknown[at + 2] & unknown[at + 3], 0xFF) << at;
    }
}

TEST(WavWriter, FinishSetsTheSizesOfAFile) {
    TempDir dir;
    const std::string path = (dir.Path() / "x.wav").string();
    WavWriter writer;
    ASSERT_TRUE(writer.Open(path, {1, 8, 44100}));
    const uint8_t block[3] = {128, 129, 130};
    ASSERT_TRUE(writer.Write(block, 3));
    ASSERT_TRUE(writer.Write(block, 3));
    ASSERT_TRUE(writer.Finish());
    std::vector<uint8_t> expected = WavHeader({1, 8, 44100}, 6);
    expected.insert(expected.end(), {128, 129, 130, 128, 129, 130});
    EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(WavWriter, DiscardRemovesThePartFile) {
    TempDir dir;
    const std::string path = (dir.Path() / "x.wav").string();
    WavWriter writer;
    ASSERT_TRUE(writer.Open(path, {2, 16, 44100}));
    writer.Discard();
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
