// kelpa: the desktop player for S3M, MOD and IT modules.
#include <QApplication>

#include "app/instance_channel.h"
#include "app/kelpa_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // A KELPA already running for this user gets the files, and this program ends.
    CInstanceChannel channel;
    if (channel.ClaimInstance() == CInstanceChannel::Claim::kRunningElsewhere) {
        return channel.HandOver(CKELPAApp::CommandLineFiles(arguments));
    }
    CKELPAApp app(arguments);
    return app.Run();
}
