#pragma once

#include "data/fb/Client.h"
#include "data/fb/Connection.h"
#include "data/fb/Sqlda.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace qir::fb {

class Cursor;
class PreparedStatement;

enum class WireCrypt {
    // Unencrypted to a server on this machine (loopback traffic leaves no
    // machine, and encryption costs up to half the fetch rate); when that
    // server insists on encryption or refuses the login, connect again with
    // the client's setting, so that failures read as they always do.
    // Elsewhere the client's setting.
    Auto,
    ClientDefault, // what the client library's configuration says
    Disabled,      // ask for an unencrypted wire (the server must allow it)
};

// Seconds a connect waits for the server before it gives up: the default of
// every connect, unless QIRLOG_CONNECT_TIMEOUT gives another whole number of
// seconds (a server that accepts and never answers would otherwise hold the
// program for minutes).
int defaultConnectTimeout();

struct ConnectParams {
    QString database; // "host/port:path", "host:path" or a plain path
    QString user;
    QString password;
    QString role;                                // empty: none
    QString charset = QStringLiteral("WIN1252"); // empty: none (NONE)
    int dialect = 3;
    WireCrypt wireCrypt = WireCrypt::Auto;
    // A plain path then reaches the server on this machine (as a local
    // connection does on the suite's platform) instead of opening the file
    // in-process, which bypasses the server and fails while it runs.
    bool throughLocalServer = false;
    int connectTimeout = defaultConnectTimeout(); // seconds
};

// The client configuration line that keeps plain names away from the
// in-process engine.
inline constexpr const char* kLocalServerProviders = "Providers = Remote, Loopback";

// One attachment to a database: connected in the constructor, disconnected
// in the destructor. A database file on this machine is looked at first
// (LocalDatabaseFile.h). File names travel as UTF-8, flagged as such, so that
// a folder with accents reaches the server under its real name. Statements, cursors and
// transactions made through it keep what they need alive; disconnecting rolls back what is still
// open.
class Attachment {
public:
    // Throws DatabaseError with the client's text when the connect fails.
    Attachment(ClientPtr client, const ConnectParams& params);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // Creates the database named by params.database and attaches to it.
    static std::unique_ptr<Attachment> createDatabase(ClientPtr client, const ConnectParams& params,
                                                      int pageSize = 8192);

    bool isConnected() const { return connection_->attached(); }
    void disconnect();
    // Deletes the database file and ends the attachment.
    void dropDatabase();

    // Runs one statement in its own read-committed transaction (record
    // version, waiting on locks) and commits it.
    void execute(const QString& sql);
    // Opens a SELECT in a read-committed transaction of the cursor's own.
    std::unique_ptr<Cursor> openCursor(const QString& sql);
    std::unique_ptr<PreparedStatement> prepare(const QString& sql);
    std::unique_ptr<PreparedStatement> prepare(const QString& sql, Transaction& transaction);
    std::unique_ptr<Transaction>
    startTransaction(Transaction::Access access = Transaction::Access::ReadWrite);
    // A whole blob by id, read in a short transaction of its own.
    QByteArray readBlob(const BlobId& id);

    // Breaks off the call another thread has in hand on this attachment (a
    // fetch waiting for the server): that call fails with "operation was
    // cancelled". Safe from any thread while the attachment lives; with no
    // call in hand it does nothing. A request that reaches the server just
    // after the call ended stays pending there and would fail the next
    // call: clearCancellation() drops it. Throws DatabaseError when the
    // server or the wire cannot cancel.
    void cancelOperation();
    // Drops a cancel request still pending (see cancelOperation()). Called
    // from the thread that uses the attachment.
    void clearCancellation();

    const ConnectionPtr& connection() const { return connection_; }
    const ClientPtr& client() const { return connection_->client; }

private:
    explicit Attachment(ConnectionPtr connection) : connection_(std::move(connection)) {}
    void attach(const ConnectParams& params, WireCrypt wireCrypt);
    ConnectionPtr connection_;
};

// The database parameter buffer of a connect, with `wireCrypt` decided.
QByteArray connectParameterBuffer(const ConnectParams& params, WireCrypt wireCrypt);

// True when `database` names a server on this machine through the loopback
// ("localhost", "127.0.0.1", "::1", with or without a port).
bool isLoopbackDatabase(const QString& database);

} // namespace qir::fb
