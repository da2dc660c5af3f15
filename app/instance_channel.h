// One running KELPA per user: the first program claims the player's name on the session
// bus, or, with no bus, a local socket in the user's runtime folder; a program started
// later hands its files to the first one and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <memory>

class CMprisService;
class QLocalSocket;

class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Route { kSessionBus, kLocalSocket };
    enum class Claim { kClaimed, kRunningElsewhere, kUnavailable };

    // The session bus when one answers, else the local socket.
    CInstanceChannel();
    explicit CInstanceChannel(Route route);
    // Gives the name or the socket up.
    ~CInstanceChannel() override;

    // Claimed: this program is the one running, and serves the others (and, on the bus,
    // the desktop's media controls). Running elsewhere: hand over. Unavailable: neither
    // could be done; the program runs on its own.
    Claim ClaimInstance();
    // Has the running program open each file (none: bring its window forward), and
    // reports on standard error what it could not open. The exit status: 0 when there
    // were no files or one opened, else 1.
    int HandOver(const QStringList& files);

    // The socket of the user's running KELPA, in the runtime folder.
    static QString SocketPath();

private:
    void OnConnection();
    void OnRequest(QLocalSocket* socket);
    // Asks the running program to open `uri` ("" brings its window forward); false
    // when it could not or did not answer.
    bool Request(const QString& uri, QString& error);

    Route m_route;
    std::unique_ptr<CMprisService> m_pMpris;
    QLocalServer* m_pServer = nullptr;
    QLocalSocket* m_pPeer = nullptr;  // the running program, once found
    bool m_bClaimedName = false;
};
