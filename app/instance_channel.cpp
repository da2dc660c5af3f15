#include "app/instance_channel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>

#include "app/kelpa_app.h"
#include "app/mpris_service.h"

namespace {

// How long a hand-over waits for the running program to open a file.
constexpr int kHandOverMs = 10000;
constexpr int kConnectMs = 2000;

const char kNotOpened[] = "the running KELPA could not open it";

}  // namespace

CInstanceChannel::CInstanceChannel()
    : CInstanceChannel(QDBusConnection::sessionBus().isConnected() ? Route::kSessionBus : Route::kLocalSocket) {}

CInstanceChannel::CInstanceChannel(Route route) : m_route(route) {}

CInstanceChannel::~CInstanceChannel() {
    if (m_pMpris) {
        QDBusConnection bus = m_pMpris->Bus();
        if (m_bClaimedName) bus.interface()->unregisterService(QString::fromLatin1(kMprisServiceName));
        bus.unregisterObject(QString::fromLatin1(kMprisObjectPath));
    }
    // Closing the server removes its socket file.
    if (m_pServer) m_pServer->close();
}

QString CInstanceChannel::SocketPath() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/kelpa.socket");
}

CInstanceChannel::Claim CInstanceChannel::ClaimInstance() {
    if (m_route == Route::kSessionBus) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return Claim::kUnavailable;
        // The object is there before the name, so that no call finds the name without it.
        m_pMpris = std::make_unique<CMprisService>();
        if (!m_pMpris->Export(bus)) {
            m_pMpris.reset();
            return Claim::kUnavailable;
        }
        const auto reply = bus.interface()->registerService(QString::fromLatin1(kMprisServiceName),
                                                            QDBusConnectionInterface::DontQueueService,
                                                            QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_bClaimedName = true;
            return Claim::kClaimed;
        }
        bus.unregisterObject(QString::fromLatin1(kMprisObjectPath));
        m_pMpris.reset();
        return reply.isValid() ? Claim::kRunningElsewhere : Claim::kUnavailable;
    }

    const QString path = SocketPath();
    if (path.isEmpty()) return Claim::kUnavailable;
    // A program that answers on the socket is running; a socket nobody answers on was
    // left behind by one that died. (Listening would replace the socket either way.)
    auto* peer = new QLocalSocket(this);
    peer->connectToServer(path);
    if (peer->waitForConnected(kConnectMs)) {
        m_pPeer = peer;
        return Claim::kRunningElsewhere;
    }
    delete peer;
    QLocalServer::removeServer(path);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceChannel::OnConnection);
    if (m_pServer->listen(path)) return Claim::kClaimed;
    delete m_pServer;
    m_pServer = nullptr;
    return Claim::kUnavailable;
}

void CInstanceChannel::OnConnection() {
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void CInstanceChannel::OnRequest(QLocalSocket* socket) {
    // One file URI a line, answered "ok" or "failed"; an empty line only raises the window.
    while (socket->canReadLine()) {
        const QString uri = QString::fromUtf8(socket->readLine()).trimmed();
        CKELPAApp* app = TheApp();
        const bool done = app && app->OpenHandedUri(uri);
        socket->write(done ? "ok\n" : "failed\n");
    }
}

bool CInstanceChannel::Request(const QString& uri, QString& error) {
    if (m_route == Route::kSessionBus) {
        QDBusMessage call =
            uri.isEmpty()
                ? QDBusMessage::createMethodCall(QString::fromLatin1(kMprisServiceName), QString::fromLatin1(kMprisObjectPath),
                                                 QString::fromLatin1(kMprisRootInterface), QStringLiteral("Raise"))
                : QDBusMessage::createMethodCall(QString::fromLatin1(kMprisServiceName), QString::fromLatin1(kMprisObjectPath),
                                                 QString::fromLatin1(kMprisPlayerInterface), QStringLiteral("OpenUri"));
        if (!uri.isEmpty()) call << uri;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kHandOverMs);
        if (reply.type() == QDBusMessage::ReplyMessage) return true;
        error = reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Failed") ? QString::fromLatin1(kNotOpened)
                                                                                         : reply.errorMessage();
        return false;
    }
    if (!m_pPeer) {
        error = QStringLiteral("no running KELPA");
        return false;
    }
    m_pPeer->write((uri + QLatin1Char('\n')).toUtf8());
    m_pPeer->flush();
    while (!m_pPeer->canReadLine()) {
        if (!m_pPeer->waitForReadyRead(kHandOverMs)) {
            error = m_pPeer->errorString();
            return false;
        }
    }
    if (m_pPeer->readLine().trimmed() == "ok") return true;
    error = QString::fromLatin1(kNotOpened);
    return false;
}

int CInstanceChannel::HandOver(const QStringList& files) {
    QString error;
    if (files.isEmpty()) {
        if (Request(QString(), error)) return 0;
        std::fprintf(stderr, "kelpa: cannot reach the running KELPA: %s\n", qPrintable(error));
        return 1;
    }
    int opened = 0;
    for (const QString& file : files) {
        // The running program has another current folder: the path goes whole.
        const QString uri = QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded());
        if (Request(uri, error)) {
            ++opened;
        } else {
            std::fprintf(stderr, "kelpa: %s: %s\n", QFile::encodeName(file).constData(), qPrintable(error));
        }
    }
    return opened > 0 ? 0 : 1;
}
