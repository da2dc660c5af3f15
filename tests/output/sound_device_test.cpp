// The sound device on the in-memory backend.
#include "output/sound_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/memory_sound.h"

namespace {

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        SelectSoundBackend(MemorySoundCreate);
        sound.Reset();
    }
    void TearDown() override { device.Release(); }

    // The set-up up to the clear, in secondary mode with a ring of `sizeKB` KB.
    void OpenSecondary(uint32_t sizeKB, uint8_t b16Bit = 1) {
        device.m_nSizeKB = sizeKB;
        ASSERT_EQ(device.Create(), 0);
        device.m_bSecondary = 1;
        device.SetPcmFormat(44100, b16Bit, 1);
        ASSERT_EQ(device.ChooseLevel(nullptr), 0);
        ASSERT_EQ(device.CreateBuffer(), 0);
        ASSERT_EQ(device.QueryBufferSize(nullptr), 0);
        ASSERT_EQ(device.ApplyFormat(), 0);
        sound.FillRing(0x5A);
    }

    bool RingIs(uint8_t value) {
        std::vector<uint8_t> ring = sound.Ring();
        return !ring.empty() && std::all_of(ring.begin(), ring.end(), [&](uint8_t b) { return b == value; });
    }

    MemorySound& sound = MemorySound::Instance();
    CSoundDevice device;
};

TEST_F(SoundDevice, ResetValues) {
    device.m_nSizeKB = 128;
    device.m_bSecondary = 1;
    device.SetPcmFormat(22050, 0, 0);
    device.Release();  // no device: only the fields go back
    EXPECT_EQ(device.m_pDirectSound, nullptr);
    EXPECT_EQ(device.m_pBuffer, nullptr);
    EXPECT_EQ(device.m_bSecondary, 0);
    EXPECT_EQ(device.m_nSizeKB, 64u);
    EXPECT_EQ(device.m_bStereo, 1);
    EXPECT_EQ(device.m_b16Bit, 1);
    EXPECT_EQ(device.m_nRate, 44100u);
    EXPECT_TRUE(sound.Log().empty());
}

TEST_F(SoundDevice, OperationsWithoutDeviceOrBufferCallNothing) {
    struct Case {
        const char* name;
        Status (*run)(CSoundDevice&);
        Status expected;
    } cases[] = {
        {"QueryDeviceCaps", [](CSoundDevice& d) { return d.QueryDeviceCaps(); }, ERR_NO_DEVICE},
        {"SetLevel", [](CSoundDevice& d) { return d.SetLevel(nullptr, DSSCL_EXCLUSIVE); }, ERR_NO_DEVICE},
        {"ChooseLevel", [](CSoundDevice& d) { return d.ChooseLevel(nullptr); }, ERR_NO_DEVICE},
        {"CreateBuffer", [](CSoundDevice& d) { return d.CreateBuffer(); }, ERR_NO_DEVICE},
        {"QueryBufferSize", [](CSoundDevice& d) { return d.QueryBufferSize(nullptr); }, ERR_NO_BUFFER},
        {"ApplyFormat", [](CSoundDevice& d) { return d.ApplyFormat(); }, ERR_NO_BUFFER},
        {"ClearBuffer", [](CSoundDevice& d) { return d.ClearBuffer(); }, ERR_NO_BUFFER},
        {"PlayLooping", [](CSoundDevice& d) { return d.PlayLooping(); }, ERR_NO_BUFFER},
        {"StopBuffer", [](CSoundDevice& d) { return d.StopBuffer(); }, ERR_NO_BUFFER},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(device), c.expected) << c.name;
    EXPECT_TRUE(sound.Log().empty());
}

TEST_F(SoundDevice, ModeChoice) {
    struct Case {
        const char* name;
        bool emulated;
        bool wantSecondary;
        std::vector<uint32_t> refused;
        Status expected;
        uint8_t secondary;
        std::vector<uint32_t> levels;
    } cases[] = {
        {"primary granted", false, false, {}, 0, 0, {DSSCL_WRITEPRIMARY}},
        {"user asked for secondary", false, true, {}, 0, 1, {DSSCL_EXCLUSIVE}},
        {"emulated driver", true, false, {}, 0, 1, {DSSCL_EXCLUSIVE}},
        {"write-primary refused", false, false, {DSSCL_WRITEPRIMARY}, 0, 1, {DSSCL_WRITEPRIMARY, DSSCL_EXCLUSIVE}},
        {"both refused", false, false, {DSSCL_WRITEPRIMARY, DSSCL_EXCLUSIVE}, ERR_COOPERATIVE_LEVEL, 1,
         {DSSCL_WRITEPRIMARY, DSSCL_EXCLUSIVE}},
    };
    for (const Case& c : cases) {
        sound.Reset();
        sound.SetEmulatedDriver(c.emulated);
        for (uint32_t level : c.refused) sound.RefuseLevel(level);
        CSoundDevice fresh;
        ASSERT_EQ(fresh.Create(), 0);
        ASSERT_EQ(fresh.QueryDeviceCaps(), 0);
        if (c.wantSecondary) fresh.m_bSecondary = 1;
        EXPECT_EQ(fresh.ChooseLevel(nullptr), c.expected) << c.name;
        EXPECT_EQ(fresh.m_bSecondary, c.secondary) << c.name;
        EXPECT_EQ(sound.Levels(), c.levels) << c.name;
        fresh.Release();
    }
}

TEST_F(SoundDevice, QueryDeviceCapsOverwritesTheModeFromTheDriver) {
    ASSERT_EQ(device.Create(), 0);
    device.m_bSecondary = 1;
    EXPECT_EQ(device.QueryDeviceCaps(), 0);
    EXPECT_EQ(device.m_bSecondary, 0);
    sound.Fail(SoundCall::GetDeviceCaps, 1);
    device.m_bSecondary = 1;
    EXPECT_EQ(device.QueryDeviceCaps(), ERR_DEVICE_CAPS);
    EXPECT_EQ(device.m_bSecondary, 1);
}

TEST_F(SoundDevice, BufferDescriptions) {
    // Primary: the platform decides the size and takes the format afterwards.
    sound.SetPrimaryBytes(24 * 1024);
    ASSERT_EQ(device.Create(), 0);
    ASSERT_EQ(device.CreateBuffer(), 0);
    BufferDesc primary = sound.LastDesc();
    EXPECT_EQ(primary.size, 36u);
    EXPECT_EQ(primary.flags, 0x14001u);
    EXPECT_EQ(primary.bufferBytes, 0u);
    EXPECT_EQ(primary.reserved, 0u);
    uint32_t bytes = 0;
    ASSERT_EQ(device.QueryBufferSize(&bytes), 0);
    EXPECT_EQ(bytes, 24u * 1024);
    EXPECT_EQ(device.m_nBufferBytes, 24u * 1024);
    ASSERT_EQ(device.ApplyFormat(), 0);
    EXPECT_EQ(device.m_nBlockAlign, 4u);
    PcmFormat format = sound.LastFormat();
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.avgBytesPerSec, 176400u);
    EXPECT_EQ(format.extraSize, 0);
    device.Release();
    EXPECT_FALSE(sound.HasBuffer());

    // Secondary: m_nSizeKB KB with the format in the description; no SetFormat.
    sound.Reset();
    OpenSecondary(64);
    BufferDesc secondary = sound.LastDesc();
    EXPECT_EQ(secondary.flags, 0x140E0u);
    EXPECT_EQ(secondary.bufferBytes, 65536u);
    EXPECT_EQ(device.m_nBufferBytes, 65536u);
    EXPECT_EQ(sound.LastFormat().avgBytesPerSec, 176400u);
    EXPECT_EQ(sound.Calls(SoundCall::SetFormat), 0);
}

TEST_F(SoundDevice, PlatformRefusalsGiveTheirCodes) {
    struct Case {
        SoundCall call;
        Status (*run)(CSoundDevice&);
        Status expected;
    } cases[] = {
        {SoundCall::CreateSoundBuffer, [](CSoundDevice& d) { return d.CreateBuffer(); }, ERR_CREATE_BUFFER},
        {SoundCall::GetBufferCaps, [](CSoundDevice& d) { return d.QueryBufferSize(nullptr); }, ERR_BUFFER_FORMAT},
        {SoundCall::SetFormat, [](CSoundDevice& d) { return d.ApplyFormat(); }, ERR_BUFFER_FORMAT},
        {SoundCall::Play, [](CSoundDevice& d) { return d.PlayLooping(); }, ERR_PLAY_FAILED},
        {SoundCall::Stop, [](CSoundDevice& d) { return d.StopBuffer(); }, ERR_STOP_FAILED},
        {SoundCall::Unlock, [](CSoundDevice& d) { return d.ClearBuffer(); }, ERR_BUFFER_LOCK},
    };
    for (const Case& c : cases) {
        sound.Reset();
        CSoundDevice fresh;
        ASSERT_EQ(fresh.Create(), 0);
        if (c.call != SoundCall::CreateSoundBuffer) {
            ASSERT_EQ(fresh.CreateBuffer(), 0);
            ASSERT_EQ(fresh.QueryBufferSize(nullptr), 0);
        }
        sound.Fail(c.call, 1);
        EXPECT_EQ(c.run(fresh), c.expected) << static_cast<int>(c.call);
        fresh.Release();
    }
    sound.Reset();
    sound.Fail(SoundCall::Create, 1);
    EXPECT_EQ(device.Create(), ERR_NO_DEVICE);
    EXPECT_EQ(device.m_pDirectSound, nullptr);
}

TEST_F(SoundDevice, ClearBufferRestoresALostBufferOnce) {
    struct Case {
        const char* name;
        int lostLocks;
        Status expected;
        uint8_t ringAfter;
    } cases[] = {
        {"not lost", 0, 0, 0x00},
        {"lost once", 1, 0, 0x00},
        {"lost twice", 2, ERR_BUFFER_LOCK, 0x5A},
    };
    for (const Case& c : cases) {
        device.Release();
        sound.Reset();
        OpenSecondary(16);
        sound.Fail(SoundCall::Lock, c.lostLocks, DSERR_BUFFERLOST);
        EXPECT_EQ(device.ClearBuffer(), c.expected) << c.name;
        EXPECT_EQ(sound.Calls(SoundCall::Restore), c.lostLocks ? 1 : 0) << c.name;
        EXPECT_TRUE(RingIs(c.ringAfter)) << c.name;
    }
}

TEST_F(SoundDevice, ClearBufferRestoresABufferFoundLost) {
    OpenSecondary(16);
    sound.LoseBuffer();
    EXPECT_EQ(device.ClearBuffer(), 0);
    EXPECT_FALSE(sound.Lost());
    EXPECT_TRUE(RingIs(0x00));
}

TEST_F(SoundDevice, ClearBufferFailsOnOtherLockFailuresWithoutRestore) {
    OpenSecondary(16);
    sound.Fail(SoundCall::Lock, 1, DSERR_GENERIC);
    EXPECT_EQ(device.ClearBuffer(), ERR_BUFFER_LOCK);
    EXPECT_EQ(sound.Calls(SoundCall::Restore), 0);
}

TEST_F(SoundDevice, SilenceIs0x80For8BitSamples) {
    OpenSecondary(16, 0);
    EXPECT_EQ(device.m_nBlockAlign, 2u);
    EXPECT_EQ(device.ClearBuffer(), 0);
    EXPECT_TRUE(RingIs(0x80));
    std::vector<LockRecord> locks = sound.Locks();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].offset, 0u);
    EXPECT_EQ(locks[0].bytes, 16u * 1024);
}

}  // namespace
