// A player-view test: the application on the in-memory sound device, whose write cursor
// the test moves to let the active song advance, and songs written to a temporary folder.
#pragma once

#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "doc/kelpa_doc.h"
#include "doc/kelpa_view.h"
#include "engine/play_state.h"
#include "module/module.h"
#include "tests/support/memory_sound.h"
#include "platform/player_lock.h"
#include "tests/app/app_session.h"
#include "tests/app/test_songs.h"

namespace kelpa::test {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<AppSession>();
        ASSERT_TRUE(session->Start());
    }
    void TearDown() override { session.reset(); }

    // Opens a song of `channels` channels and `orders` orders and returns its view, once
    // the first timer callbacks have filled the ring ahead of the cursor (`settle`) or
    // straight after the view's first update.
    CKELPAView* Open(const std::string& name, int channels = 4, int orders = 3, int muted = 0, bool settle = true) {
        const std::string path = WriteSong(dir, name, channels, orders, muted);
        session->App().OpenDocumentFile(QString::fromStdString(path));
        if (settle) AppSession::Wait(40);
        return session->ActiveView();
    }

    // The song's main play state; read it while holding the player lock.
    static CPlayState* MainState(CKELPAView* view) {
        PlayerLockGuard lock;
        CModule* module = view->GetDocument()->m_pModule;
        module->SelectPlayState(0);
        return module->currentPlayState;
    }

    static float Elapsed(CKELPAView* view) {
        PlayerLockGuard lock;
        return MainState(view)->elapsedSeconds;
    }

    // Lets the device play `kb` KB of the ring, waits until the timer has rendered as
    // much again (it may sleep two blocks' play time first), then lets the view refresh.
    void Play(uint32_t kb) {
        m_cursor = (m_cursor + kb * 1024) % (64 * 1024);
        MemorySound::Instance().SetWriteCursor(m_cursor);
        for (int waited = 0; waited < 1000 && !RingFilled(); waited += 5) AppSession::Wait(5);
        AppSession::Wait(40);
    }

    // Activates the window of `view`.
    void Activate(CKELPAView* view) {
        session->Frame()->MdiArea()->setActiveSubWindow(view->GetParentFrame());
        AppSession::Wait(20);
    }

    MemorySoundScope sound;
    TempDir dir;
    std::unique_ptr<AppSession> session;

private:
    // More than half the ring ahead of the device's cursor, as a fill leaves it.
    bool RingFilled() const {
        PlayerLockGuard lock;
        if (!g_pSoundBuffer || g_nBufferKB == 0) return true;
        return (g_nBufferKB - m_cursor / 1024 + g_nWriteKB) % g_nBufferKB > g_nBufferKB / 2;
    }

    uint32_t m_cursor = 0;
};

}  // namespace kelpa::test
