#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QTimer>

// One running instance per application title. A window system that finds
// windows by title is not available everywhere, so the instance that carries
// the title also listens on a local socket named after it; a later start
// that must not run beside it connects there and asks it to come forward.
namespace qir::startup {

// The listening side, owned by the running instance.
class InstanceBeacon : public QObject {
    Q_OBJECT
public:
    explicit InstanceBeacon(QString name, QObject* parent = nullptr);

    // Starts listening, on a socket only this user may connect to. A socket
    // left behind by an instance that has died is
    // cleared first. While another live instance holds the name (several may
    // run when the rule is off), this one keeps trying every few seconds, so
    // that a running instance stays findable after the holder ended.
    void start();
    bool isListening() const { return server_.isListening(); }
    // How long to wait between two attempts while another instance holds
    // the name (milliseconds).
    void setRetryInterval(int ms) { retry_.setInterval(ms); }

signals:
    // A later start asked this instance to show itself restored and active.
    void restoreRequested();

private:
    bool tryListen();
    void serveConnection();

    QString name_;
    QLocalServer server_;
    QTimer retry_;
};

// The name a running instance of `title` listens on. The rule holds per user
// session, as a lookup of windows by title does: on Unix the socket lies in
// the user's private runtime folder (reachable by its owner only, so nobody
// else can answer in its place); elsewhere the name carries the user and the
// session. Empty when the user has no private runtime folder: the check is
// then skipped (start() listens on nothing, restoreRunningInstance() finds
// nobody) rather than moved to a name another user could take.
QString instanceName(const QString& title);

// Asks the instance listening on `name` to come forward. True when one was
// there (the request was handed over); false when none runs.
bool restoreRunningInstance(const QString& name, int timeoutMs = 2000);

} // namespace qir::startup
