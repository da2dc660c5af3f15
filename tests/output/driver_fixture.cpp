#include "tests/output/driver_fixture.h"

#include "builders/s3m_builder.h"
#include "engine/play_state.h"
#include "mixer/mix_buffers.h"
#include "module/s3m_module.h"
#include "platform/player_lock.h"
#include "platform/timer.h"
#include "tests/support/module_fixture.h"

namespace kelpa::test {

bool RecorderHost::AskBufferSize(uint32_t& sizeKB) {
    askedSizes.push_back(sizeKB);
    if (answer < 0) return false;
    sizeKB = static_cast<uint32_t>(answer);
    return true;
}

void RecorderHost::PostSongPosition(CKELPAView* view) {
    lastView.store(view);
    posts.fetch_add(1);
}

std::vector<uint8_t> HeldNoteSong() {
    S3MBuilder song;
    song.Speed(255).Orders(std::vector<uint8_t>(41, 0));
    song.AddSample(Sample8(2000).Loop(0, 2000).Volume(48));
    song.AddPattern().At(0, Cell(0).Note(0x40).Instrument(1));
    return song.Build();
}

ActiveSong::ActiveSong(const std::vector<uint8_t>& image)
    : module(StartedModule<CS3MModule>(image)),
      mixer(std::make_unique<CMixer>()),
      view(reinterpret_cast<CKELPAView*>(&m_viewStandIn)) {
    PlayerLockGuard lock;
    mixer->module = module.get();
    EXPECT_EQ(mixer->StartPlayState(0, 0, 44100, 1, 1, 1, 0, nullptr), 0);
}

ActiveSong::~ActiveSong() {
    PlayerLockGuard lock;
    if (g_pActiveMixer == mixer.get()) {
        g_pActiveModule = nullptr;
        g_pActiveMixer = nullptr;
        g_pActiveView = nullptr;
    }
    mixer.reset();
    module.reset();
}

void ActiveSong::Publish() {
    PlayerLockGuard lock;
    g_pActiveModule = module.get();
    g_pActiveMixer = mixer.get();
    g_pActiveView = view;
}

std::vector<uint8_t> RenderOffline(const std::vector<uint8_t>& image, int blocks) {
    ActiveSong song(image);
    std::vector<uint8_t> bytes;
    PlayerLockGuard lock;
    for (int i = 0; i < blocks; ++i) {
        ClearOutputBlock();
        song.mixer->RenderBlock();
        bytes.insert(bytes.end(), g_pOutputBlock, g_pOutputBlock + kBlockBytes);
    }
    return bytes;
}

void DriverTest::SetUp() {
    SelectSoundBackend(MemorySoundCreate);
    sound.Reset();
    PlayerLockGuard lock;
    g_nLastRow = 0;
    g_nBlocksSinceNotice = kNoticeBlocks;
    g_bInTimer.store(false);
}

void DriverTest::TearDown() {
    driver.StopSound();
}

void DriverTest::StartWithoutTimer(uint32_t sizeKB) {
    ASSERT_EQ(driver.StartSound(sizeKB), 0);
    timeKillEvent(driver.m_nTimerID);
    timeJoinKilledEvents();
    driver.m_nTimerID = 0;
    sound.FillRing(kUnwritten);
    sound.ClearLog();
}

void DriverTest::RunCallback() {
    CStreamDriver::StreamTimerProc(0, 0, reinterpret_cast<uintptr_t>(&driver), 0, 0);
}

void DriverTest::SetWritePosition(uint32_t writeKB) {
    PlayerLockGuard lock;
    g_nWriteKB = writeKB;
}

}  // namespace kelpa::test
