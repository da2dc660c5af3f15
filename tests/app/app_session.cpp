#include "tests/app/app_session.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>

#include "app/main_frame.h"
#include "doc/kelpa_view.h"
#include "tests/support/memory_sound.h"
#include "tests/app/modal_watcher.h"

namespace kelpa::test {

MemorySoundScope::MemorySoundScope() {
    MemorySound::Instance().Reset();
    SelectSoundBackend(MemorySoundCreate);
}

MemorySoundScope::~MemorySoundScope() {
    SelectSoundBackend(nullptr);
    MemorySound::Instance().Reset();
}

AppSession::AppSession(const QStringList& arguments, bool keepSettings)
    : m_app(std::make_unique<CKELPAApp>(arguments)) {
    if (!keepSettings) {
        QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("KELPA")).clear();
    }
}

AppSession::~AppSession() {
    // Stopping sound reports the play-state counts once a sound effect has played.
    ModalWatcher watcher;
    m_app->DestroyMainFrame();
    if (m_started) m_app->ExitInstance();
    m_app.reset();
}

bool AppSession::Start() {
    m_started = true;
    if (!m_app->InitInstance()) return false;
    Frame()->activateWindow();
    if (!QTest::qWaitForWindowActive(Frame())) return false;
    Wait(20);
    return true;
}

QList<QMdiSubWindow*> AppSession::Windows() {
    return Frame()->MdiArea()->subWindowList(QMdiArea::CreationOrder);
}

CKELPAView* AppSession::ViewOf(QMdiSubWindow* window) {
    return window ? qobject_cast<CKELPAView*>(window->widget()) : nullptr;
}

CKELPAView* AppSession::ActiveView() {
    return ViewOf(Frame()->MdiArea()->activeSubWindow());
}

void AppSession::Wait(int ms) {
    QTest::qWait(ms);
}

}  // namespace kelpa::test
