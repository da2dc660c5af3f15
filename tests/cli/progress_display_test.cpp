#include "cli/progress_display.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressDisplay, SongTimeInMinutesSecondsAndTenths) {
    EXPECT_EQ(FormatSongTime(0), "0:00.0");
    EXPECT_EQ(FormatSongTime(1.3003), "0:01.3");
    EXPECT_EQ(FormatSongTime(65.34), "1:05.3");
    EXPECT_EQ(FormatSongTime(59.96), "1:00.0");
    EXPECT_EQ(FormatSongTime(3600), "1:00:00.0");
    EXPECT_EQ(FormatSongTime(-1), "0:00.0");
}

TEST(ProgressDisplay, LineShowsOrderRowTimeAndBar) {
    EXPECT_EQ(FormatProgressLine({3, 12, 17, 12.34, 0.5}),
              "order   3/12   row 17  0:12.3  [############............]");
    EXPECT_EQ(FormatProgressLine({1, 1, 0, 0, 0}), "order   1/1    row  0  0:00.0  [........................]");
    EXPECT_EQ(FormatProgressLine({9, 8, 63, 1, 7}), "order   9/8    row 63  0:01.0  [########################]");
}

}  // namespace
