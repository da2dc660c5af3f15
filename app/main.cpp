// kelpa: the desktop player for S3M, MOD and IT modules.
#include <QApplication>

#include "app/kelpa_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CKELPAApp app(QCoreApplication::arguments().mid(1));
    return app.Run();
}
