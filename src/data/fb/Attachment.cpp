/*
 * Attaches to, creates and drops databases and runs statements through the client API, sharing one
 * Connection (client, handle, dialect, live transactions) with the transactions, statements and
 * cursors it hands out. The constructor chooses the wire encryption setting and may attach twice;
 * connectParameterBuffer builds the attach parameters; attach and createDatabase report a failed
 * connect as a timeout when the allotted time ran out. Single-shot helpers such as execute and
 * readBlob run in a transaction of their own and commit it.
 */
#include "data/fb/Attachment.h"

#include "core/Windows1252.h"
#include "data/LocalDatabaseFile.h"
#include "data/fb/Blob.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/Statement.h"

#include <QElapsedTimer>

namespace qir::fb {
namespace {

// Longer values are cut: a 300-byte password sends its first 255 bytes.
void addItem(QByteArray& buffer, char tag, const QByteArray& value) {
    // Items of a parameter buffer carry one length byte.
    const QByteArray v = value.left(255);
    buffer.append(tag);
    buffer.append(char(v.size()));
    buffer.append(v);
}

void addNumber(QByteArray& buffer, char tag, quint32 value) {
    buffer.append(tag);
    buffer.append(char(4));
    // The value goes least significant byte first: 15 becomes 0F 00 00 00.
    for (int i = 0; i < 4; ++i)
        buffer.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

bool isLoopbackDatabase(const QString& database) {
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    // No colon at all, or one at position 0 or 1, as in a drive letter "C:\...", means a local
    // path.
    if (colon <= 1)
        return false; // a plain path: no wire at all
    // The host is the text before the first colon, cut at '/': "localhost/3050:db" gives
    // "localhost".
    const QString host = database.left(colon).section(QLatin1Char('/'), 0, 0);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

int defaultConnectTimeout() {
    constexpr int kSeconds = 15;
    bool ok = false;
    // A missing, non-numeric, zero or negative value falls back to 15 seconds.
    const int fromEnvironment = qEnvironmentVariableIntValue("QIRLOG_CONNECT_TIMEOUT", &ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : kSeconds;
}

QByteArray connectParameterBuffer(const ConnectParams& params, WireCrypt wireCrypt) {
    QByteArray dpb;
    // The version byte must come first in the buffer.
    dpb.append(char(isc_dpb_version1));
    // With this flag the file name and every name in the buffer are UTF-8.
    dpb.append(char(isc_dpb_utf8_filename));
    // The UTF-8 flag is an item of length zero.
    dpb.append(char(0));
    addItem(dpb, isc_dpb_user_name, params.user.toUtf8());
    addItem(dpb, isc_dpb_password, params.password.toUtf8());
    if (!params.role.isEmpty())
        addItem(dpb, isc_dpb_sql_role_name, params.role.toUtf8());
    if (!params.charset.isEmpty())
        addItem(dpb, isc_dpb_lc_ctype, params.charset.toLatin1());
    addNumber(dpb, isc_dpb_sql_dialect, quint32(params.dialect));
    // No timeout item when the timeout is zero or negative.
    if (params.connectTimeout > 0)
        addNumber(dpb, isc_dpb_connect_timeout, quint32(params.connectTimeout));
    QByteArray config;
    if (wireCrypt == WireCrypt::Disabled)
        config += QByteArrayLiteral("WireCrypt = Disabled");
    // Both settings may go into the one config item, separated by a newline.
    if (params.throughLocalServer)
        config += (config.isEmpty() ? "" : "\n") + QByteArray(kLocalServerProviders);
    if (!config.isEmpty())
        addItem(dpb, isc_dpb_config, config);
    return dpb;
}

Attachment::Attachment(ClientPtr client, const ConnectParams& params)
    : connection_(std::make_shared<Connection>(std::move(client))) {
    // The dialect is kept for later execute-immediate calls.
    connection_->dialect = static_cast<unsigned short>(params.dialect);
    // An explicit setting is attached once, without a retry.
    if (params.wireCrypt != WireCrypt::Auto) {
        attach(params, params.wireCrypt);
        return;
    }
    // A server on another machine gets the client's default in one attempt.
    if (!isLoopbackDatabase(params.database)) {
        attach(params, WireCrypt::ClientDefault);
        return;
    }
    try {
        attach(params, WireCrypt::Disabled);
    } catch (const ServerTimeout&) {
        throw;
    } catch (const DatabaseError& e) {
        // A server that requires encryption refuses a plain wire. A refused
        // login is tried again too: without encryption the client also
        // offers its legacy method, and an unknown user then gets a vaguer
        // text than the client normally gives.
        const long code = e.gdsCode();
        // Any other error is rethrown unchanged; these four lead to one retry with the client's
        // default, whose failure then propagates.
        if (code != isc_wirecrypt_incompatible && code != isc_miss_wirecrypt && code != isc_login &&
            code != isc_login_error)
            throw;
        attach(params, WireCrypt::ClientDefault);
    }
}

namespace {

// A server that accepted the connection and never answered reads as a vague
// refusal from the client: say that the time ran out.
[[noreturn]] void raiseConnectFailure(const Status& status, const Api& api,
                                      const QElapsedTimer& timer, int timeoutSeconds) {
    // A 250 ms margin: with a 15 s timeout, a failure after 14.75 s or more counts as a timeout.
    if (timeoutSeconds > 0 && timer.elapsed() >= qint64(timeoutSeconds) * 1000 - 250) {
        throw ServerTimeout(
            status.text(api) +
                QStringLiteral("\nThe server did not answer within %1 s.").arg(timeoutSeconds),
            api.sqlcode(status.vector()), status.code());
    }
    // Otherwise the client's own error is thrown.
    status.raise(api);
}

} // namespace

void Attachment::attach(const ConnectParams& params, WireCrypt wireCrypt) {
    // The local file is checked before any client call.
    refuseUnusableLocalDatabase(params.database, DatabaseFileUse::Open);
    const QByteArray name = params.database.toUtf8();
    const QByteArray dpb = connectParameterBuffer(params, wireCrypt);
    const Api& api = connection_->api();
    Status status;
    QElapsedTimer timer;
    timer.start();
    api.attach_database(status.get(), short(name.size()), name.constData(), &connection_->handle,
                        short(dpb.size()), dpb.constData());
    if (status.failed()) {
        // A failed attach leaves the handle zero.
        connection_->handle = 0;
        raiseConnectFailure(status, api, timer, params.connectTimeout);
    }
}

Attachment::~Attachment() {
    try {
        // Only Error is swallowed, so a failed disconnect does not escape the destructor.
        disconnect();
    } catch (const Error&) {
        // The server went away: nothing is left to release.
    }
}

void Attachment::disconnect() {
    // Does nothing when not attached, so it may be called more than once.
    if (connection_->attached())
        connection_->detach();
}

void Attachment::cancelOperation() {
    const Api& api = connection_->api();
    Status status;
    api.cancel_operation(status.get(), &connection_->handle, fb_cancel_raise);
    // Having nothing to cancel is not an error.
    if (status.code() != isc_nothing_to_cancel)
        status.check(api);
}

void Attachment::clearCancellation() {
    // Switching cancelling off drops a pending request; on again for the
    // next one.
    const Api& api = connection_->api();
    Status status;
    api.cancel_operation(status.get(), &connection_->handle, fb_cancel_disable);
    status.check(api);
    api.cancel_operation(status.get(), &connection_->handle, fb_cancel_enable);
    status.check(api);
}

void Attachment::dropDatabase() {
    // Iterates a copy of the live set while each transaction rolls back.
    const auto live = connection_->liveTransactions;
    for (Transaction* t : live)
        t->rollback();
    const Api& api = connection_->api();
    Status status;
    api.drop_database(status.get(), &connection_->handle);
    status.check(api);
    // After the drop the handle is cleared, leaving nothing to detach.
    connection_->handle = 0;
}

std::unique_ptr<Attachment> Attachment::createDatabase(ClientPtr client,
                                                       const ConnectParams& params, int pageSize) {
    refuseUnusableLocalDatabase(params.database, DatabaseFileUse::Create);
    auto connection = std::make_shared<Connection>(std::move(client));
    connection->dialect = static_cast<unsigned short>(params.dialect);
    const QByteArray name = params.database.toUtf8();
    // Creation uses the client's default wire, with the page size appended to the buffer.
    QByteArray dpb = connectParameterBuffer(params, WireCrypt::ClientDefault);
    addNumber(dpb, isc_dpb_page_size, quint32(pageSize));
    const Api& api = connection->api();
    Status status;
    QElapsedTimer timer;
    timer.start();
    api.create_database(status.get(), static_cast<unsigned short>(name.size()), name.constData(),
                        &connection->handle, static_cast<unsigned short>(dpb.size()),
                        dpb.constData(), 0);
    if (status.failed()) {
        connection->handle = 0;
        raiseConnectFailure(status, api, timer, params.connectTimeout);
    }
    // Attach again with the caller's settings (the wire of a server on this
    // machine among them), so that everything after this speaks them.
    connection->detach();
    // The new attachment re-runs the wire choice and may itself throw.
    return std::make_unique<Attachment>(connection->client, params);
}

void Attachment::execute(const QString& sql) {
    // A transaction of its own; the commit is reached only when the statement succeeded, because
    // the status check throws first.
    Transaction transaction(connection_);
    // The statement is sent as Windows-1252 bytes; the length 0 makes the client read it up to its
    // terminating zero.
    const QByteArray text = cp1252::fromUnicode(sql);
    const Api& api = connection_->api();
    Status status;
    api.dsql_execute_immediate(status.get(), &connection_->handle, transaction.handle(), 0,
                               text.constData(), connection_->dialect, nullptr);
    status.check(api);
    transaction.commit();
}

std::unique_ptr<Cursor> Attachment::openCursor(const QString& sql) {
    // open takes ownership of the prepared statement.
    return PreparedStatement::open(std::make_unique<PreparedStatement>(connection_, sql));
}

std::unique_ptr<PreparedStatement> Attachment::prepare(const QString& sql) {
    return std::make_unique<PreparedStatement>(connection_, sql);
}

std::unique_ptr<PreparedStatement> Attachment::prepare(const QString& sql,
                                                       Transaction& transaction) {
    return std::make_unique<PreparedStatement>(connection_, sql, &transaction);
}

std::unique_ptr<Transaction> Attachment::startTransaction(Transaction::Access access) {
    return std::make_unique<Transaction>(connection_, access);
}

QByteArray Attachment::readBlob(const BlobId& id) {
    // Each blob read runs in its own read-only transaction.
    Transaction transaction(connection_, Transaction::Access::ReadOnly);
    QByteArray bytes = fb::readBlob(transaction, id);
    transaction.commit();
    return bytes;
}

} // namespace qir::fb
