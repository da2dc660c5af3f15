#include "cli/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/non_regular_files.h"
#include "tests/support/temp_dir.h"

namespace {

using kelpa::test::ReadFileBytes;
using kelpa::test::TempDir;

void Put(OutputFile& output, const std::string& text) {
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), output.Stream()), text.size());
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// While it is written, the new file lives beside the target under another name; the
// target changes only with the commit, and not at all when the output is abandoned.
TEST(OutputFile, ARegularFileChangesOnlyWhenCommitted) {
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "abandoned");
        TempDir dir;
        const std::string target = dir.Write("out.wav", Bytes("old"));
        OutputFile output;
        ASSERT_TRUE(output.Open(target)) << output.Error();
        const std::filesystem::path temporary = output.TemporaryPath();
        EXPECT_EQ(temporary.parent_path(), dir.Path());
        EXPECT_NE(temporary, std::filesystem::path(target));
        Put(output, "new");
        EXPECT_EQ(ReadFileBytes(target), Bytes("old"));
        if (commit) {
            ASSERT_TRUE(output.Commit()) << output.Error();
        } else {
            output.Abandon();
        }
        EXPECT_EQ(ReadFileBytes(target), Bytes(commit ? "new" : "old"));
        EXPECT_FALSE(std::filesystem::exists(temporary));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}

TEST(OutputFile, ANewFileAppearsOnlyWhenCommitted) {
    TempDir dir;
    const std::string target = (dir.Path() / "new.wav").string();
    {
        OutputFile output;
        ASSERT_TRUE(output.Open(target));
        Put(output, "abc");
        EXPECT_FALSE(std::filesystem::exists(target));
    }  // going out of scope uncommitted abandons it
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    OutputFile output;
    ASSERT_TRUE(output.Open(target));
    Put(output, "abc");
    ASSERT_TRUE(output.Commit());
    EXPECT_EQ(ReadFileBytes(target), Bytes("abc"));
}

TEST(OutputFile, ADeviceIsWrittenInPlaceAndKept) {
    TempDir dir;
    const std::string device = kelpa::test::WritableDevice(dir, "null", "/dev/null");
    if (device.empty()) GTEST_SKIP() << "no device node can be made here";
    for (bool commit : {true, false}) {
        OutputFile output;
        ASSERT_TRUE(output.Open(device)) << output.Error();
        EXPECT_EQ(output.TemporaryPath(), "");
        Put(output, "gone");
        if (commit) {
            EXPECT_TRUE(output.Commit());
        } else {
            output.Abandon();
        }
        EXPECT_TRUE(std::filesystem::is_character_file(device));
    }
}

TEST(OutputFile, AFolderIsRefusedAndKept) {
    TempDir dir;
    OutputFile output;
    EXPECT_FALSE(output.Open(dir.Path().string()));
    EXPECT_EQ(output.Error(), "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
}

}  // namespace
