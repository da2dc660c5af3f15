// kelpa: the desktop player for S3M, MOD and IT modules.
#include <QApplication>

#include "app/kelpa_app.h"
#include "app/quit_signals.h"

int main(int argc, char** argv) {
    QuitSignals::Install();
    int code = 0;
    {
        QApplication application(argc, argv);
        CKELPAApp app(QCoreApplication::arguments().mid(1));
        QuitSignals quitSignals([&app](int) { app.Quit(); });
        code = app.Run();
    }
    return QuitSignals::EndAsSignalled(code);
}
