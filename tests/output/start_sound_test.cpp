// Starting and stopping sound on the in-memory backend: the device set-up with its
// statuses ORed, the ring values, the timer, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <vector>

#include "output/sound_device.h"
#include "platform/player_lock.h"
#include "tests/output/driver_fixture.h"

namespace kelpa::test {
namespace {

using StartSound = DriverTest;

TEST_F(StartSound, SetUpStatuses) {
    struct Case {
        const char* name;
        void (*configure)(MemorySound&);
        bool userSecondary;
        Status expected;
        uint8_t secondary;  // the mode the device ends in, when it starts
    } cases[] = {
        {"working primary", [](MemorySound&) {}, false, 0, 0},
        {"user asked for secondary", [](MemorySound&) {}, true, 0, 1},
        {"emulated driver", [](MemorySound& s) { s.SetEmulatedDriver(true); }, false, 0, 1},
        {"write-primary refused", [](MemorySound& s) { s.RefuseLevel(DSSCL_WRITEPRIMARY); }, false, 0, 1},
        {"exclusive refused as well",
         [](MemorySound& s) {
             s.RefuseLevel(DSSCL_WRITEPRIMARY);
             s.RefuseLevel(DSSCL_EXCLUSIVE);
         },
         false, ERR_COOPERATIVE_LEVEL, 0},
        {"no device", [](MemorySound& s) { s.Fail(SoundCall::Create, 1); }, false, ERR_NO_DEVICE | ERR_NO_BUFFER, 0},
        {"caps refused", [](MemorySound& s) { s.Fail(SoundCall::GetDeviceCaps, 1); }, false, ERR_DEVICE_CAPS, 0},
        {"buffer refused", [](MemorySound& s) { s.Fail(SoundCall::CreateSoundBuffer, 1); }, false,
         ERR_CREATE_BUFFER | ERR_NO_BUFFER, 0},
        // Without its size the clear locks nothing and fails as well.
        {"buffer caps refused", [](MemorySound& s) { s.Fail(SoundCall::GetBufferCaps, 1); }, false,
         ERR_BUFFER_FORMAT | ERR_BUFFER_LOCK, 0},
        {"format refused", [](MemorySound& s) { s.Fail(SoundCall::SetFormat, 1); }, false, ERR_BUFFER_FORMAT, 0},
        {"clear refused", [](MemorySound& s) { s.Fail(SoundCall::Lock, 1); }, false, ERR_BUFFER_LOCK, 0},
        {"play refused", [](MemorySound& s) { s.Fail(SoundCall::Play, 1); }, false, ERR_PLAY_FAILED, 0},
        {"ring below 16 KB", [](MemorySound& s) { s.SetPrimaryBytes(8 * 1024); }, false, ERR_BUFFER_FORMAT, 0},
    };
    for (const Case& c : cases) {
        sound.Reset();
        c.configure(sound);
        driver.m_bSecondaryBuffer = c.userSecondary ? 1 : 0;
        Status status = driver.StartSound(64);
        EXPECT_EQ(status, c.expected) << c.name;
        if (status == 0) {
            ASSERT_NE(driver.m_pSoundDevice, nullptr) << c.name;
            EXPECT_EQ(driver.m_pSoundDevice->m_bSecondary, c.secondary) << c.name;
            EXPECT_NE(driver.m_nTimerID, 0u) << c.name;
            EXPECT_TRUE(sound.Playing()) << c.name;
        } else {
            // Torn down again: no device, no timer, no buffer for the callback.
            EXPECT_EQ(driver.m_pSoundDevice, nullptr) << c.name;
            EXPECT_EQ(driver.m_nTimerID, 0u) << c.name;
            EXPECT_EQ(driver.m_nTimerPeriod, 0u) << c.name;
            EXPECT_EQ(g_pSoundBuffer, nullptr) << c.name;
            EXPECT_FALSE(sound.HasBuffer()) << c.name;
        }
        driver.StopSound();
    }
}

TEST_F(StartSound, WithoutDeviceNothingPastCreateIsCalled) {
    sound.Fail(SoundCall::Create, 1);
    EXPECT_NE(driver.StartSound(64), 0);
    EXPECT_EQ(sound.Log(), std::vector<SoundCall>{SoundCall::Create});
}

TEST_F(StartSound, SetsUpTheRingAndTheTimer) {
    sound.SetPrimaryBytes(40 * 1024 + 512);
    ASSERT_EQ(driver.StartSound(64), 0);
    {
        PlayerLockGuard lock;
        EXPECT_EQ(g_nWriteKB, 0u);
        EXPECT_EQ(g_nBufferKB, 40u);  // whole KB only
        EXPECT_EQ(g_nBlockKB, 4u);
        EXPECT_EQ(g_pSoundBuffer, driver.m_pSoundDevice->m_pBuffer);
    }
    EXPECT_EQ(driver.m_nTimerPeriod, 5u);
    EXPECT_NE(driver.m_nTimerID, 0u);
    EXPECT_EQ(sound.Levels(), std::vector<uint32_t>{DSSCL_WRITEPRIMARY});
    std::vector<SoundCall> expected = {SoundCall::Create,       SoundCall::GetDeviceCaps, SoundCall::SetCooperativeLevel,
                                       SoundCall::CreateSoundBuffer, SoundCall::GetBufferCaps, SoundCall::SetFormat,
                                       SoundCall::Lock,         SoundCall::Unlock,        SoundCall::Play};
    EXPECT_EQ(sound.Log(), expected);
    std::vector<uint8_t> ring = sound.Ring();
    EXPECT_EQ(ring, std::vector<uint8_t>(40 * 1024 + 512, 0)) << "cleared before play";

    // A second start while a device is open changes nothing.
    CSoundDevice* device = driver.m_pSoundDevice;
    EXPECT_EQ(driver.StartSound(32), 0);
    EXPECT_EQ(driver.m_pSoundDevice, device);
    EXPECT_EQ(sound.Calls(SoundCall::Create), 1);
}

TEST_F(StartSound, SecondaryRingHasTheRequestedSize) {
    driver.m_bSecondaryBuffer = 1;
    ASSERT_EQ(driver.StartSound(48), 0);
    EXPECT_EQ(sound.LastDesc().bufferBytes, 48u * 1024);
    EXPECT_EQ(driver.m_pSoundDevice->m_nSizeKB, 48u);
    PlayerLockGuard lock;
    EXPECT_EQ(g_nBufferKB, 48u);
}

TEST_F(StartSound, StopReleasesEverythingAndClearsTheActiveSong) {
    ActiveSong song(HeldNoteSong());
    ASSERT_EQ(driver.StartSound(64), 0);
    song.Publish();
    EXPECT_EQ(driver.StopSound(), 0);
    EXPECT_EQ(driver.m_pSoundDevice, nullptr);
    EXPECT_EQ(driver.m_nTimerID, 0u);
    EXPECT_EQ(driver.m_nTimerPeriod, 0u);
    EXPECT_FALSE(sound.HasBuffer());
    EXPECT_EQ(sound.Calls(SoundCall::Stop), 1);
    PlayerLockGuard lock;
    EXPECT_EQ(g_pSoundBuffer, nullptr);
    EXPECT_EQ(g_pActiveModule, nullptr);
    EXPECT_EQ(g_pActiveMixer, nullptr);
    EXPECT_EQ(g_pActiveView, nullptr);
}

}  // namespace
}  // namespace kelpa::test
