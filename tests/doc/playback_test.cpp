// Which song is heard: the active window's. The others stand still and resume from
// where they stood; the views switch the output on and off.
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "app/resource_ids.h"
#include "mixer/mixer.h"
#include "tests/doc/player_fixture.h"

namespace {

using kelpa::test::PlayerTest;
using PlaybackTest = PlayerTest;

TEST_F(PlaybackTest, TheActiveWindowsSongAdvancesTheOthersStandStill) {
    CKELPAView* a = Open("a.s3m");
    CKELPAView* b = Open("b.s3m");
    ASSERT_EQ(g_pActiveView, b);
    Play(16);
    const float aStood = Elapsed(a);
    const float bPlayed = Elapsed(b);
    EXPECT_GT(bPlayed, 0.0f);

    Activate(a);
    EXPECT_EQ(g_pActiveView, a);
    Play(16);
    EXPECT_GT(Elapsed(a), aStood);
    EXPECT_EQ(Elapsed(b), bPlayed);  // b waits, clock included

    Activate(b);
    Play(16);
    EXPECT_GT(Elapsed(b), bPlayed);  // and goes on from where it stood
}

TEST_F(PlaybackTest, PausedSongStandsStillUntilUnpaused) {
    CKELPAView* view = Open("pause.s3m");
    Play(16);
    view->OnPause();
    const float stood = Elapsed(view);
    Play(16);
    view->OnSongPosition(0, 0);
    EXPECT_EQ(Elapsed(view), stood);
    const QString clock = view->m_strClock;
    view->OnPause();
    Play(16);
    EXPECT_GT(Elapsed(view), stood);
    EXPECT_EQ(view->m_strClock, clock);  // refreshed only by the next notification
}

TEST_F(PlaybackTest, ClosingTheActiveWindowHandsTheSoundToTheNextOne) {
    CKELPAView* a = Open("a.s3m");
    CKELPAView* b = Open("b.s3m");
    Play(16);
    const float aStood = Elapsed(a);
    b->GetParentFrame()->close();
    kelpa::test::AppSession::Wait(30);
    ASSERT_EQ(session->Windows().size(), 1);
    EXPECT_EQ(g_pActiveView, a);
    Play(16);
    EXPECT_GT(Elapsed(a), aStood);
    EXPECT_TRUE(MemorySound::Instance().Playing());
}

TEST_F(PlaybackTest, ASecondWindowOnADocumentRestartsItsSong) {
    CKELPAView* first = Open("song.s3m");
    Play(16);
    Play(16);
    ASSERT_GT(Elapsed(first), 0.3f);
    session->Frame()->SendCommand(res::ID_WINDOW_NEW);
    CKELPAView* second = session->ActiveView();
    ASSERT_NE(second, first);
    EXPECT_EQ(g_pActiveView, second);
    EXPECT_LT(Elapsed(second), 0.3f);
    EXPECT_EQ(second->GetDocument(), first->GetDocument());
}

TEST_F(PlaybackTest, TheLastWindowClosedSilencesTheOutputAndTheNextResumesIt) {
    Open("a.s3m");
    Open("b.s3m");
    EXPECT_EQ(g_nViewCount, 2);
    session->Windows().front()->close();
    kelpa::test::AppSession::Wait(20);
    EXPECT_TRUE(MemorySound::Instance().Playing());
    session->Windows().front()->close();
    kelpa::test::AppSession::Wait(20);
    EXPECT_EQ(g_nViewCount, 0);
    EXPECT_EQ(g_pActiveView, nullptr);
    EXPECT_FALSE(MemorySound::Instance().Playing());
    const std::vector<uint8_t> ring = MemorySound::Instance().Ring();
    EXPECT_TRUE(std::all_of(ring.begin(), ring.end(), [](uint8_t byte) { return byte == 0; }));

    CKELPAView* again = Open("c.s3m");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(MemorySound::Instance().Playing());
    EXPECT_EQ(g_pActiveView, again);
}

TEST_F(PlaybackTest, TheActiveSongsViewGetsTheRowNotifications) {
    CKELPAView* view = Open("notified.s3m");
    for (int i = 0; i < 4; ++i) Play(16);
    // The refreshes came from the timer: the texts follow the song without being asked.
    EXPECT_NE(view->m_strClock, QString());
    PlayerLockGuard lock;
    EXPECT_EQ(view->m_strRow, QString::number(PlayerTest::MainState(view)->row));
}

}  // namespace
