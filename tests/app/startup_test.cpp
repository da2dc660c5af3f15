// Start-up with and without a module, sound failing to start, shut-down, a quit asked
// from outside, and the re-activation of the application.
#include <QApplication>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/resource_ids.h"
#include "doc/kelpa_doc.h"
#include "doc/kelpa_view.h"
#include "mixer/mixer.h"
#include "module/module.h"
#include "output/sound_device.h"
#include "tests/support/memory_sound.h"
#include "platform/player_lock.h"
#include "tests/app/app_session.h"
#include "tests/app/modal_watcher.h"
#include "tests/app/test_songs.h"
#include "tests/support/non_regular_files.h"

namespace {

using kelpa::test::AppSession;
using kelpa::test::ModalWatcher;
using kelpa::test::TempDir;

class StartupTest : public ::testing::Test {
protected:
    kelpa::test::MemorySoundScope sound;
};

TEST_F(StartupTest, WithoutArgumentsTheFrameIsEmptyAndTheSoundRunsSilent) {
    ModalWatcher watcher;
    AppSession session;
    ASSERT_TRUE(session.Start());
    CMainFrame* frame = session.Frame();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KELPA"));
    EXPECT_EQ(frame->ShownMenu(), 128);
    EXPECT_TRUE(session.Windows().isEmpty());
    EXPECT_TRUE(session.App().DocTemplate()->Documents().empty());
    ASSERT_NE(frame->m_pSoundDevice, nullptr);
    EXPECT_NE(frame->m_nTimerID, 0u);
    EXPECT_EQ(frame->m_nTimerPeriod, 5u);
    EXPECT_TRUE(MemorySound::Instance().Playing());
    EXPECT_EQ(g_pActiveView, nullptr);
    EXPECT_TRUE(watcher.Messages().isEmpty());
}

TEST_F(StartupTest, AModuleArgumentOpensItsWindowAndStartsTheSongOnceSoundIsUp) {
    TempDir dir;
    const QString song = QString::fromStdString(WriteSong(dir, "song.s3m"));
    AppSession session({song});
    ASSERT_TRUE(session.Start());
    ASSERT_EQ(session.Windows().size(), 1);
    EXPECT_EQ(session.Windows().front()->windowTitle(), QStringLiteral("song.s3m"));
    EXPECT_EQ(session.Frame()->windowTitle(), QStringLiteral("KELPA - song.s3m"));
    EXPECT_EQ(session.Frame()->ShownMenu(), 129);
    CKELPAView* view = session.ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(g_pActiveView, view);

    CKELPADoc* document = view->GetDocument();
    PlayerLockGuard lock;
    EXPECT_EQ(g_pActiveModule, document->m_pModule);
    EXPECT_EQ(g_pActiveMixer, document->m_pMixer);
    // Started at order 0, row 0 on the first stream, after the device came up.
    ASSERT_NE(document->m_pMixer->firstStream, nullptr);
    EXPECT_EQ(document->m_pMixer->firstStream->active, 1);
    EXPECT_EQ(document->m_pMixer->firstStream->rate, 44100u);
}

TEST_F(StartupTest, ACommandLineFileThatCannotBeOpenedEndsTheProgram) {
    TempDir dir;
    const QString text = QString::fromStdString(dir.Write("notes.txt", {'h', 'i'}));
    ModalWatcher watcher;
    AppSession session({text});
    EXPECT_FALSE(session.Start());
    EXPECT_TRUE(watcher.Messages().isEmpty());
}

TEST_F(StartupTest, SeveralFilesOnTheCommandLineOpenEachInItsWindow) {
    TempDir dir;
    const QString a = QString::fromStdString(WriteSong(dir, "a.s3m"));
    const QString b = QString::fromStdString(WriteSong(dir, "b.s3m"));
    const QString broken = QString::fromStdString(dir.Write("c.s3m", {1, 2, 3}));
    const QString pipe = QString::fromStdString(MakeSpecialFile(dir, "d.s3m", kelpa::test::SpecialFile::kFifo));
    AppSession session({a, broken, b, pipe});
    ASSERT_TRUE(session.Start());
    ASSERT_EQ(session.Windows().size(), 2);
    EXPECT_EQ(session.Windows()[0]->windowTitle(), QStringLiteral("a.s3m"));
    EXPECT_EQ(session.Windows()[1]->windowTitle(), QStringLiteral("b.s3m"));
    // The last file failing leaves the last one opened in front, and heard.
    EXPECT_EQ(session.ActiveView(), session.ViewOf(session.Windows()[1]));
    EXPECT_EQ(session.Frame()->statusBar()->currentMessage(),
              QStringLiteral("Impossible d'ouvrir d.s3m : ce n'est pas un fichier"));
    PlayerLockGuard lock;
    EXPECT_EQ(g_pActiveView, session.ActiveView());
    for (QMdiSubWindow* window : session.Windows()) {
        EXPECT_EQ(session.ViewOf(window)->GetDocument()->m_pMixer->firstStream->active, 1);
    }
}

TEST_F(StartupTest, SoundThatFailsToStartIsReportedAndTheProgramGoesOn) {
    MemorySound::Instance().Fail(SoundCall::Create);
    TempDir dir;
    const QString song = QString::fromStdString(WriteSong(dir, "song.s3m"));
    ModalWatcher watcher;
    AppSession session({song});
    ASSERT_TRUE(session.Start());
    // (Earlier sessions of this process may add the play-state counts of the device's stop.)
    EXPECT_TRUE(watcher.Messages().contains(QStringLiteral("ERROR in DSOUND init")));
    EXPECT_EQ(session.Frame()->m_pSoundDevice, nullptr);
    EXPECT_EQ(session.Frame()->m_nTimerID, 0u);
    // The player view still works; without a device its song is not started.
    CKELPAView* view = session.ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_strTitle, QStringLiteral("song.s3m"));
    PlayerLockGuard lock;
    EXPECT_EQ(view->GetDocument()->m_pMixer->firstStream->active, 0);
}

TEST_F(StartupTest, ReactivationAsksForTheWritePrimaryLevelAgain) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    const size_t before = MemorySound::Instance().Levels().size();
    session.Frame()->OnActivateApp(false);
    EXPECT_EQ(MemorySound::Instance().Levels().size(), before);
    session.Frame()->OnActivateApp(true);
    ASSERT_EQ(MemorySound::Instance().Levels().size(), before + 1);
    EXPECT_EQ(MemorySound::Instance().Levels().back(), 4u);
}

TEST_F(StartupTest, ShutDownClosesTheWindowsThenStopsTheSound) {
    TempDir dir;
    AppSession session({QString::fromStdString(WriteSong(dir, "song.s3m"))});
    ASSERT_TRUE(session.Start());
    ModalWatcher watcher;
    session.App().DestroyMainFrame();
    EXPECT_EQ(g_nViewCount, 0);
    EXPECT_EQ(g_pActiveView, nullptr);
    EXPECT_FALSE(MemorySound::Instance().Playing());
    EXPECT_FALSE(MemorySound::Instance().HasBuffer());
}

TEST_F(StartupTest, QuitClosesAnOpenDialogAndTheWindowsAsExitDoes) {
    TempDir dir;
    AppSession session({QString::fromStdString(WriteSong(dir, "song.s3m"))});
    ASSERT_TRUE(session.Start());
    // The quit comes while the About box runs its own loop, as a signal may.
    ModalWatcher watcher([&](QWidget*) { session.App().Quit(); });
    session.Frame()->SendCommand(res::ID_APP_ABOUT);
    EXPECT_EQ(watcher.Dialogs().size(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(session.Windows().isEmpty());
    EXPECT_FALSE(session.Frame()->isVisible());
    EXPECT_EQ(g_pActiveView, nullptr);
}

}  // namespace
