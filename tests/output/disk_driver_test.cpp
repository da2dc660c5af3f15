// The whole road to a real device: the driver streams the active song through the
// SDL backend to SDL's disk driver, which writes what the device would play to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "tests/output/driver_fixture.h"
#include "tests/support/temp_dir.h"

namespace kelpa::test {
namespace {

using namespace std::chrono_literals;

constexpr size_t kSecondBytes = 44100 * 4;

size_t FirstSound(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    while (i < bytes.size() && bytes[i] == 0) ++i;
    return i;
}

TEST(DiskDriver, CapturedAudioIsTheOfflineRenderWithoutGapOrRepeat) {
    TempDir dir;
    const std::string file = (dir.Path() / "capture.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");  // paced at about real time
    SelectSoundBackend(nullptr);

    const std::vector<uint8_t> image = HeldNoteSong();
    const std::vector<uint8_t> offline = RenderOffline(image, 3 * 44100 / 1024);
    const size_t songSound = FirstSound(offline);
    ASSERT_LT(songSound, offline.size()) << "the song must not be silent";
    {
        RecorderHost host;
        CStreamDriver driver(host);
        ActiveSong song(image);
        ASSERT_EQ(driver.StartSound(64), 0);
        song.Publish();
        std::this_thread::sleep_for(2s);
        driver.StopSound();
        EXPECT_GT(host.posts.load(), 0);
    }

    const std::vector<uint8_t> capture = ReadFileBytes(file);
    const size_t captureSound = FirstSound(capture);
    ASSERT_LT(captureSound, capture.size()) << "nothing but silence was played";
    ASSERT_GE(captureSound, songSound);
    // The song's first block starts where the capture's sound starts, less the song's
    // own leading silence; from there on the capture is the render, block for block.
    const size_t start = captureSound - songSound;
    size_t same = 0;
    while (start + same < capture.size() && same < offline.size() && capture[start + same] == offline[same]) ++same;
    EXPECT_GE(same, kSecondBytes * 3 / 2) << "the capture left the render after " << same << " bytes";
    // What follows is the silence of the stopped buffer: no block came again later.
    size_t rest = start + same;
    while (rest < capture.size() && capture[rest] == 0) ++rest;
    EXPECT_EQ(rest, capture.size()) << "sound again at byte " << rest - start << " of the song";
}

}  // namespace
}  // namespace kelpa::test
