// kelpa: the desktop player for S3M, MOD and IT modules.
#include <QApplication>
#include <cstdlib>

#include "app/kelpa_app.h"

int main(int argc, char** argv) {
    // SDL's audio start would otherwise take over SIGINT and SIGTERM and leave the
    // program running when the terminal or the session asks it to end.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    QApplication application(argc, argv);
    CKELPAApp app(QCoreApplication::arguments().mid(1));
    return app.Run();
}
