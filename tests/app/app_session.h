// One run of the application inside a test: InitInstance with a command line, the main
// window shown and active, and on destruction the frame destroyed and ExitInstance run.
#pragma once

#include <QStringList>
#include <memory>

#include "app/kelpa_app.h"

class CKELPAView;
class CMainFrame;
class QMdiSubWindow;

namespace kelpa::test {

// The in-memory sound backend, fresh, for the life of the object; SDL again afterwards.
class MemorySoundScope {
public:
    MemorySoundScope();
    ~MemorySoundScope();
    MemorySoundScope(const MemorySoundScope&) = delete;
    MemorySoundScope& operator=(const MemorySoundScope&) = delete;
};

class AppSession {
public:
    // The settings start empty unless `keepSettings`, so that earlier sessions of the
    // same process leave no recent files behind.
    explicit AppSession(const QStringList& arguments = {}, bool keepSettings = false);
    ~AppSession();

    // InitInstance and, when it succeeds, waits for the main window to be active.
    bool Start();
    CKELPAApp& App() { return *m_app; }
    CMainFrame* Frame() { return m_app->MainFrame(); }
    // Sub-windows in the order they were made.
    QList<QMdiSubWindow*> Windows();
    CKELPAView* ViewOf(QMdiSubWindow* window);
    CKELPAView* ActiveView();
    // Processes events for `ms` milliseconds.
    static void Wait(int ms);

private:
    std::unique_ptr<CKELPAApp> m_app;
    bool m_started = false;
};

}  // namespace kelpa::test
