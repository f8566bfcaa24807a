#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qir::startup {
namespace {

const QByteArray kRestoreRequest = "restore\n";
constexpr int kRetryIntervalMs = 3000;

bool someoneListens(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool alive = probe.waitForConnected(1000);
    probe.abort();
    return alive;
}

#ifndef Q_OS_WIN
bool isPrivateFolder(const QString& folder) {
    struct stat st {};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}
#endif

} // namespace

QString instanceName(const QString& title) {
#ifdef Q_OS_WIN
    // Named pipes are machine-wide: the user and the terminal session go
    // into the name.
    return title + QLatin1Char('-') + qEnvironmentVariable("USERDOMAIN") + QLatin1Char('-') +
           qEnvironmentVariable("USERNAME") + QLatin1Char('-') +
           qEnvironmentVariable("SESSIONNAME");
#else
    // Qt makes sure the runtime folder belongs to the user and is closed to
    // everybody else (it creates it so when it is missing), and gives none
    // when it cannot. Without one there is no name: a shared one would let
    // another user answer in this user's place.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !isPrivateFolder(folder))
        return {};
    return QDir(folder).filePath(title);
#endif
}

InstanceBeacon::InstanceBeacon(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceBeacon::serveConnection);
    retry_.setInterval(kRetryIntervalMs);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (tryListen())
            retry_.stop();
    });
}

void InstanceBeacon::start() {
    if (name_.isEmpty())
        return;
    if (!tryListen())
        retry_.start();
}

bool InstanceBeacon::tryListen() {
    // A socket closed to others is made aside and moved onto the name,
    // which would take the name from a live holder: ask first.
    if (someoneListens(name_))
        return false;
    if (server_.listen(name_))
        return true;
    if (server_.serverError() != QAbstractSocket::AddressInUseError || someoneListens(name_))
        return false;
    // Nobody answers behind the name: the socket of an instance that ended
    // without cleaning up.
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}

void InstanceBeacon::serveConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto readRequest = [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine(64) == kRestoreRequest)
                emit restoreRequested();
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        readRequest();
    }
}

bool restoreRunningInstance(const QString& name, int timeoutMs) {
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // A connection proves that the instance lives, even when it is too busy
    // to answer now: it reads the request as soon as its event loop runs.
    socket.write(kRestoreRequest);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace qir::startup
