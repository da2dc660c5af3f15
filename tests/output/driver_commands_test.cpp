// The driver's commands and its stop and restart, on the in-memory backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/play_state.h"
#include "output/sound_device.h"
#include "platform/player_lock.h"
#include "tests/output/driver_fixture.h"
#include "tests/platform/deadline.h"

namespace kelpa::test {
namespace {

using namespace std::chrono_literals;
using DriverCommands = DriverTest;

bool RingIs(const MemorySound& sound, uint8_t value) {
    std::vector<uint8_t> ring = sound.Ring();
    return !ring.empty() && std::all_of(ring.begin(), ring.end(), [&](uint8_t b) { return b == value; });
}

TEST_F(DriverCommands, StopShowsThePlayStateCountsOnlyAboveOneAtHighWater) {
    struct Case {
        uint32_t highWater, live;
        std::vector<std::string> messages;
    } cases[] = {
        {1, 1, {}},
        {0, 0, {}},
        {2, 1, {"max: 2 \ncur: 1"}},
        {3, 3, {"max: 3 \ncur: 3"}},
    };
    uint32_t savedHighWater = g_nPlayStateHighWater;
    uint32_t savedLive = g_nPlayStateCount;
    for (const Case& c : cases) {
        host.messages.clear();
        {
            PlayerLockGuard lock;
            g_nPlayStateHighWater = c.highWater;
            g_nPlayStateCount = c.live;
        }
        EXPECT_EQ(driver.StopSound(), 0);
        EXPECT_EQ(host.messages, c.messages) << c.highWater;
    }
    PlayerLockGuard lock;
    g_nPlayStateHighWater = savedHighWater;
    g_nPlayStateCount = savedLive;
}

TEST_F(DriverCommands, StopAfterOneEndedEffectShowsTwoAndOne) {
    ActiveSong song(HeldNoteSong());
    {
        PlayerLockGuard lock;
        g_nPlayStateHighWater = g_nPlayStateCount;  // this song's play state alone
    }
    ASSERT_EQ(driver.StartSound(64), 0);
    song.Publish();
    driver.OnRandomCue();
    {
        // The effect reaches the end of the song and is released.
        PlayerLockGuard lock;
        ASSERT_EQ(song.module->SelectPlayState(1), 0);
        ASSERT_EQ(song.module->ReleasePlayState(), 0);
        ASSERT_EQ(song.module->SelectPlayState(0), 0);
    }
    driver.StopSound();
    EXPECT_EQ(host.messages, std::vector<std::string>{"max: 2 \ncur: 1"});
}

TEST_F(DriverCommands, RestartKeepsTheActiveSongAndTheSize) {
    ActiveSong song(HeldNoteSong());
    driver.m_bSecondaryBuffer = 1;
    ASSERT_EQ(driver.StartSound(32), 0);
    song.Publish();
    std::this_thread::sleep_for(20ms);  // the timer fills the ring meanwhile

    EXPECT_EQ(driver.RestartSound(), 0);
    EXPECT_EQ(sound.Calls(SoundCall::Create), 2);
    EXPECT_EQ(sound.LastDesc().bufferBytes, 32u * 1024);
    EXPECT_NE(driver.m_nTimerID, 0u);
    EXPECT_TRUE(sound.Playing());
    PlayerLockGuard lock;
    EXPECT_EQ(g_pActiveModule, song.module.get());
    EXPECT_EQ(g_pActiveMixer, song.mixer.get());
    EXPECT_EQ(g_pActiveView, song.view);
    EXPECT_EQ(g_pSoundBuffer, driver.m_pSoundDevice->m_pBuffer);
}

TEST_F(DriverCommands, RestartThatFailsStillPutsTheSongBack) {
    ActiveSong song(HeldNoteSong());
    ASSERT_EQ(driver.StartSound(64), 0);
    song.Publish();
    sound.Fail(SoundCall::Create, 1);
    EXPECT_NE(driver.RestartSound(), 0);
    EXPECT_EQ(driver.m_pSoundDevice, nullptr);
    PlayerLockGuard lock;
    EXPECT_EQ(g_pActiveMixer, song.mixer.get());
    EXPECT_EQ(g_pSoundBuffer, nullptr);
}

TEST_F(DriverCommands, SecondaryBufferTogglesAndRestarts) {
    EXPECT_FALSE(driver.OnUpdateSecondaryBuffer());
    driver.OnSecondaryBuffer();  // no device: only the choice changes
    EXPECT_TRUE(driver.OnUpdateSecondaryBuffer());
    EXPECT_EQ(sound.Calls(SoundCall::Create), 0);
    driver.OnSecondaryBuffer();
    EXPECT_FALSE(driver.OnUpdateSecondaryBuffer());

    ASSERT_EQ(driver.StartSound(64), 0);
    EXPECT_EQ(sound.LastDesc().flags, 0x14001u);
    driver.OnSecondaryBuffer();
    EXPECT_EQ(sound.Calls(SoundCall::Create), 2);
    EXPECT_EQ(sound.LastDesc().flags, 0x140E0u);
    EXPECT_EQ(driver.m_pSoundDevice->m_bSecondary, 1);
    EXPECT_TRUE(driver.OnUpdateSecondaryBuffer());
}

TEST_F(DriverCommands, EmulatedDriverStaysSecondaryWithTheMarkShown) {
    sound.SetEmulatedDriver(true);
    driver.m_bSecondaryBuffer = 1;
    ASSERT_EQ(driver.StartSound(64), 0);
    driver.OnSecondaryBuffer();  // switched off
    EXPECT_EQ(driver.m_bSecondaryBuffer, 0);
    EXPECT_EQ(driver.m_pSoundDevice->m_bSecondary, 1);
    EXPECT_TRUE(driver.OnUpdateSecondaryBuffer());
}

TEST_F(DriverCommands, SecondarySize) {
    struct Case {
        const char* name;
        bool secondary;
        int64_t answer;
        uint32_t sizeAfter;
        int creates;  // 2 when sound restarted
        uint32_t ringAfter;
    } cases[] = {
        {"secondary: restarts with the new size", true, 48, 48, 2, 48 * 1024},
        {"smallest accepted", true, 16, 16, 2, 16 * 1024},
        {"largest accepted", true, 1024, 1024, 2, 1024 * 1024},
        {"primary: the size waits", false, 48, 48, 1, 64 * 1024},
        {"cancelled", true, -1, 64, 1, 64 * 1024},
        {"too small", true, 15, 64, 1, 64 * 1024},
        {"ring the fill loop cannot end in", true, 8, 64, 1, 64 * 1024},
        {"zero", true, 0, 64, 1, 64 * 1024},
        {"too large", true, 1025, 64, 1, 64 * 1024},
    };
    for (const Case& c : cases) {
        sound.Reset();
        sound.SetPrimaryBytes(64 * 1024);
        host.askedSizes.clear();
        host.answer = c.answer;
        driver.m_bSecondaryBuffer = c.secondary ? 1 : 0;
        ASSERT_EQ(driver.StartSound(64), 0) << c.name;
        driver.OnSecondarySize();
        EXPECT_EQ(host.askedSizes, std::vector<uint32_t>{64}) << c.name;
        ASSERT_NE(driver.m_pSoundDevice, nullptr) << c.name;
        EXPECT_EQ(driver.m_pSoundDevice->m_nSizeKB, c.sizeAfter) << c.name;
        EXPECT_EQ(sound.Calls(SoundCall::Create), c.creates) << c.name;
        EXPECT_EQ(sound.Ring().size(), c.ringAfter) << c.name;
        driver.StopSound();
    }
    host.askedSizes.clear();
    driver.OnSecondarySize();  // no device: no dialog
    EXPECT_TRUE(host.askedSizes.empty());
}

TEST_F(DriverCommands, NextOrderOnlyWhileTheSongPlays) {
    ActiveSong song(HeldNoteSong());
    struct Case {
        const char* name;
        bool active;
        bool current;
        uint8_t playing;
        bool enabled;
    } cases[] = {
        {"no active song", false, true, 1, false},
        {"no current play state", true, false, 1, false},
        {"ended", true, true, 0, false},
        {"playing", true, true, 1, true},
    };
    for (const Case& c : cases) {
        PlayerLockGuard lock;
        g_pActiveModule = c.active ? song.module.get() : nullptr;
        CPlayState* state = song.module->firstPlayState;
        song.module->currentPlayState = c.current ? state : nullptr;
        state->playing = c.playing;
        state->row = 12;
        state->tickCountdown = 3;
        EXPECT_EQ(driver.OnUpdateNextOrder(), c.enabled) << c.name;
        driver.OnNextOrder();
        EXPECT_EQ(state->row, c.enabled ? 64 : 12) << c.name;
        EXPECT_EQ(state->tickCountdown, c.enabled ? 1 : 3) << c.name;
    }
    PlayerLockGuard lock;
    song.module->currentPlayState = song.module->firstPlayState;
    g_pActiveModule = nullptr;
}

TEST_F(DriverCommands, ClearBufferSilencesTheRingAndKeepsTheWritePosition) {
    driver.OnClearBuffer();  // no device: nothing
    EXPECT_TRUE(sound.Log().empty());
    StartWithoutTimer();
    SetWritePosition(20);
    driver.OnClearBuffer();
    EXPECT_TRUE(RingIs(sound, 0));
    EXPECT_TRUE(sound.Playing());
    PlayerLockGuard lock;
    EXPECT_EQ(g_nWriteKB, 20u);
}

TEST_F(DriverCommands, SilenceAndResume) {
    EXPECT_EQ(driver.SilenceOutput(), -1);
    EXPECT_EQ(driver.ResumeOutput(), -1);
    StartWithoutTimer();

    EXPECT_EQ(driver.SilenceOutput(), 0);
    EXPECT_FALSE(sound.Playing());
    EXPECT_TRUE(RingIs(sound, 0));
    EXPECT_EQ(driver.ResumeOutput(), 0);
    EXPECT_TRUE(sound.Playing());

    sound.Fail(SoundCall::Stop, 1);
    EXPECT_EQ(driver.SilenceOutput(), ERR_STOP_FAILED);
    sound.Fail(SoundCall::Play, 1);
    EXPECT_EQ(driver.ResumeOutput(), ERR_PLAY_FAILED);
}

TEST_F(DriverCommands, StopWhileACallbackWaitsForThePlayerLockDoesNotDeadlock) {
    ActiveSong song(HeldNoteSong());
    ASSERT_EQ(driver.StartSound(64), 0);
    song.Publish();
    auto timerWorks = [&] { return !sound.Locks().empty(); };
    for (int i = 0; i < 500 && !timerWorks(); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(timerWorks());

    RunWithin(10s, "StopSound under the player lock", [&] {
        PlayerLockGuard lock;
        // Many periods pass: the timer's next callback is waiting for the lock.
        std::this_thread::sleep_for(50ms);
        size_t calls = sound.Log().size();
        driver.StopSound();
        EXPECT_EQ(sound.Log().size(), calls + 1) << "only the stop of the buffer";
    });
    // Released: the waiting callback finds no sound buffer and returns, so its
    // thread can be joined.
    size_t calls = sound.Log().size();
    RunWithin(10s, "joining the killed timer", [&] { driver.StopSound(); });
    EXPECT_EQ(sound.Log().size(), calls);
    EXPECT_EQ(driver.m_nTimerID, 0u);
}

}  // namespace
}  // namespace kelpa::test
