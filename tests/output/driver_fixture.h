// What the streaming driver's tests share: a recording host, a song made active the
// way the player view does it, an offline render of the same song, and a fixture that
// selects the in-memory sound backend.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mixer/mixer.h"
#include "module/module.h"
#include "output/stream_driver.h"
#include "tests/support/memory_sound.h"

namespace kelpa::test {

// Records what the driver asks of the user-interface side.
class RecorderHost : public DriverHost {
public:
    void* MainWindow() override { return &m_window; }
    void ShowMessage(const char* text) override { messages.push_back(text); }
    bool AskBufferSize(uint32_t& sizeKB) override;
    void PostSongPosition(CKELPAView* view) override;

    std::vector<std::string> messages;
    std::vector<uint32_t> askedSizes;   // the value each dialog showed
    int64_t answer = -1;                // what the dialog returns; negative: Cancel
    std::atomic<int> posts{0};
    std::atomic<CKELPAView*> lastView{nullptr};

private:
    int m_window = 0;
};

// A song whose one looping note is held on a row of speed 255, so the row changes
// only about every five seconds (or when a test changes it), and whose order list
// reaches past the cue points 37 to 39.
std::vector<uint8_t> HeldNoteSong();

// An S3M song opened, attached to its own mixer and started at order 0, row 0,
// looping, as the player view starts a song. Withdrawn and destroyed under the player
// lock, as the view and the document do it.
class ActiveSong {
public:
    explicit ActiveSong(const std::vector<uint8_t>& image);
    ~ActiveSong();
    ActiveSong(const ActiveSong&) = delete;
    ActiveSong& operator=(const ActiveSong&) = delete;

    // Makes this the song the driver renders, under the player lock.
    void Publish();

    std::unique_ptr<CModule> module;
    std::unique_ptr<CMixer> mixer;
    CKELPAView* view;  // stands in for the player view; only passed on to the host

private:
    int m_viewStandIn = 0;
};

// The bytes of `blocks` blocks of the song, each rendered after ClearOutputBlock, as
// the driver renders them.
std::vector<uint8_t> RenderOffline(const std::vector<uint8_t>& image, int blocks);

constexpr uint32_t kBlockBytes = 4096;
constexpr uint8_t kUnwritten = 0x5A;  // what a test fills the ring with before a callback

// The in-memory backend selected and reset, the driver's process-wide state back to
// its start values; the driver stopped again afterwards.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts sound and stops its timer again, so that the test runs the callback by
    // hand; the ring is filled with kUnwritten and the backend's log is cleared.
    void StartWithoutTimer(uint32_t sizeKB = CStreamDriver::kDefaultSizeKB);
    void RunCallback();
    void SetWritePosition(uint32_t writeKB);

    MemorySound& sound = MemorySound::Instance();
    RecorderHost host;
    CStreamDriver driver{host};
};

}  // namespace kelpa::test
