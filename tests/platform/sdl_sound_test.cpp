// The SDL backend on SDL's dummy and disk drivers, which need no sound card.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

PcmFormat StereoFormat() { return MakePcmFormat(44100, 16, 2); }

BufferDesc Primary() {
    BufferDesc desc;
    desc.size = kBufferDescSize;
    desc.flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_STICKYFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    return desc;
}

BufferDesc Secondary(uint32_t bytes, const PcmFormat* format) {
    BufferDesc desc;
    desc.size = kBufferDescSize;
    desc.flags = DSBCAPS_STICKYFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    desc.bufferBytes = bytes;
    desc.format = format;
    return desc;
}

uint32_t Cursor(ISoundBuffer* buffer) {
    uint32_t play = 0, write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, write);
    return write;
}

class SdlSound : public ::testing::Test {
protected:
    void SetUp() override {
        SelectSoundBackend(nullptr);
        ASSERT_EQ(SoundCreate(&device), DS_OK);
    }
    void TearDown() override {
        if (device) device->Release();
    }
    ISoundDevice* device = nullptr;
};

TEST_F(SdlSound, PrimaryBufferIsAtLeast16KBInWholeMultiplesOf4KB) {
    DeviceCaps deviceCaps;
    deviceCaps.size = sizeof deviceCaps;
    ASSERT_EQ(device->GetCaps(&deviceCaps), DS_OK);
    EXPECT_EQ(deviceCaps.flags & DSCAPS_EMULDRIVER, 0u);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_WRITEPRIMARY), DS_OK);

    BufferDesc desc = Primary();
    ISoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    BufferCaps caps;
    caps.size = sizeof caps;
    ASSERT_EQ(buffer->GetCaps(&caps), DS_OK);
    EXPECT_GE(caps.bufferBytes, 16u * 1024);
    EXPECT_EQ(caps.bufferBytes % 4096, 0u);
    PcmFormat format = StereoFormat();
    EXPECT_EQ(buffer->SetFormat(&format), DS_OK);
}

TEST_F(SdlSound, LockSplitsAWrappingRangeIntoTwoRegions) {
    PcmFormat format = StereoFormat();
    BufferDesc desc = Secondary(18 * 1024, &format);
    ISoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    auto* start = static_cast<uint8_t*>(nullptr);
    struct Case {
        uint32_t offset, bytes, first, second;
    } cases[] = {
        {0, 4096, 4096, 0},
        {14 * 1024, 4096, 4096, 0},
        {16 * 1024, 4096, 2048, 2048},
        {0, 18 * 1024, 18 * 1024, 0},
    };
    for (const Case& c : cases) {
        void *region1 = nullptr, *region2 = nullptr;
        uint32_t length1 = 0, length2 = 0;
        ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &region1, &length1, &region2, &length2, 0), DS_OK);
        if (c.offset == 0) start = static_cast<uint8_t*>(region1);
        EXPECT_EQ(length1, c.first) << c.offset;
        EXPECT_EQ(length2, c.second) << c.offset;
        EXPECT_EQ(region2, c.second ? static_cast<void*>(start) : nullptr) << c.offset;
        EXPECT_EQ(buffer->Unlock(region1, length1, region2, length2), DS_OK);
    }
    void *region1 = nullptr, *region2 = nullptr;
    uint32_t length1 = 0, length2 = 0;
    EXPECT_LT(buffer->Lock(18 * 1024, 4, &region1, &length1, &region2, &length2, 0), 0);
    EXPECT_LT(buffer->Lock(0, 19 * 1024, &region1, &length1, &region2, &length2, 0), 0);
    EXPECT_LT(buffer->Unlock(region1, length1, region2, length2), 0);
}

TEST_F(SdlSound, CursorMovesWhilePlayingAndHoldsWhenStopped) {
    PcmFormat format = StereoFormat();
    BufferDesc desc = Secondary(64 * 1024, &format);
    ISoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    uint32_t status = 99;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Cursor(buffer), 0u);

    EXPECT_LT(buffer->Play(0, 0, 0), 0);  // the ring only loops
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_BUFFERLOST), DSBSTATUS_PLAYING);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (Cursor(buffer) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_NE(Cursor(buffer), 0u);

    ASSERT_EQ(buffer->Stop(), DS_OK);
    uint32_t stopped = Cursor(buffer);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Cursor(buffer), stopped);
    // Restoring opens the default device again; the cursor stays where it was.
    EXPECT_EQ(buffer->Restore(), DS_OK);
    EXPECT_EQ(Cursor(buffer), stopped);
}

TEST_F(SdlSound, RefusesBuffersItCannotPlay) {
    PcmFormat format = StereoFormat();
    PcmFormat odd = format;
    odd.bitsPerSample = 24;
    BufferDesc noFormat = Secondary(4096, nullptr);
    BufferDesc badFormat = Secondary(4096, &odd);
    BufferDesc empty = Secondary(0, &format);
    BufferDesc badSize = Secondary(4096, &format);
    badSize.size = 20;
    for (const BufferDesc* desc : {&noFormat, &badFormat, &empty, &badSize}) {
        ISoundBuffer* buffer = nullptr;
        EXPECT_LT(device->CreateSoundBuffer(desc, &buffer, nullptr), 0);
        EXPECT_EQ(buffer, nullptr);
    }
}

// The disk driver writes what the callback hands it to a file: the ring, looped,
// from position 0 on, after the silence of the stopped buffer.
TEST(SdlSoundDisk, PlaysTheRingInALoopFromTheStart) {
    kelpa::test::TempDir dir;
    std::string file = (dir.Path() / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    SelectSoundBackend(nullptr);
    ISoundDevice* device = nullptr;
    ASSERT_EQ(SoundCreate(&device), DS_OK);
    PcmFormat format = StereoFormat();
    constexpr uint32_t kRing = 16 * 1024;
    BufferDesc desc = Secondary(kRing, &format);
    ISoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);

    std::vector<uint8_t> ring(kRing);
    for (uint32_t i = 0; i < kRing; ++i) ring[i] = static_cast<uint8_t>(1 + i % 251);
    void *region1 = nullptr, *region2 = nullptr;
    uint32_t length1 = 0, length2 = 0;
    ASSERT_EQ(buffer->Lock(0, kRing, &region1, &length1, &region2, &length2, 0), DS_OK);
    std::copy(ring.begin(), ring.end(), static_cast<uint8_t*>(region1));
    ASSERT_EQ(buffer->Unlock(region1, length1, region2, length2), DS_OK);

    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    std::this_thread::sleep_for(20ms);
    device->Release();

    std::vector<uint8_t> out = kelpa::test::ReadFileBytes(file);
    size_t begin = 0;
    while (begin < out.size() && out[begin] == 0) ++begin;
    size_t played = 0;
    while (begin + played < out.size() && out[begin + played] == ring[played % kRing]) ++played;
    EXPECT_GE(played, 2 * kRing) << "the ring was played " << played << " bytes far";
    EXPECT_EQ(played % 2048, 0u) << "the callback moves on in whole callback buffers";
    for (size_t i = begin + played; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "silence after the stop";
}

}  // namespace
