/*
 * Wraps the SQLite C interface. SqliteDatabase opens one connection with hardened settings and
 * turns each failing result code into an IndexError that names the file. SqliteStatement owns one
 * statement made by SqliteDatabase::prepare and binds, steps and reads columns. A statement keeps
 * a pointer to its database so that its failures go through that database's fail(), which reads
 * the connection's latest message; the database must therefore outlive its statements. limitWork
 * ties a progress callback to a deadline held inside the database, and addTokenizer registers an
 * FTS5 tokenizer on this connection.
 */
#include "index/SqliteDatabase.h"

#include "index/IndexError.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qir::index {
namespace {

// The message is the path with native separators, a colon and the reason.
[[noreturn]] void refuse(const QString& fileName, const QString& reason) {
    throw IndexError(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + reason);
}

// An existing index is opened only as a regular file reached without a
// link: a FIFO would block the open for ever, a device never end, and a link
// would let whoever made it choose what is read or written.
void requireRegularFile(const QString& fileName) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // lstat does not follow a final symbolic link, so a link is seen as itself rather than as its
    // target.
    if (::lstat(QFile::encodeName(fileName).constData(), &st) != 0)
        return; // SQLite says why
    if (S_ISLNK(st.st_mode))
        refuse(fileName, QStringLiteral("a symbolic link, not the index file"));
    if (!S_ISREG(st.st_mode))
        refuse(fileName, QStringLiteral("not a regular file"));
#else
    Q_UNUSED(fileName);
#endif
}

// SQLite calls this every so many virtual-machine steps. A nonzero return interrupts the running
// statement, which then fails with an interrupt code.
int endWhenDue(void* deadline) {
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

} // namespace

void createExclusively(const QString& fileName) {
#ifdef Q_OS_UNIX
    // O_CREAT with O_EXCL fails when any entry already has the name, and O_NOFOLLOW refuses a
    // link. The file is made empty with mode 0644, subject to the umask, and closed at once.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        refuse(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
#else
    QFile file(fileName);
    // NewOnly fails when the file already exists. `file` closes it when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        refuse(fileName, file.errorString());
#endif
}

SqliteDatabase::SqliteDatabase(const QString& fileName, Mode mode) : fileName_(fileName) {
    if (mode != Mode::Memory)
        requireRegularFile(fileName);
    // NOMUTEX leaves the connection without SQLite's own locking, so one thread at a time may use
    // it. NOFOLLOW makes SQLite refuse a symbolic link as well.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Memory:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY;
        break;
    }
    // In Memory mode the given name is never opened; it only appears in error messages.
    const QByteArray name =
        mode == Mode::Memory ? QByteArray(":memory:") : QDir::toNativeSeparators(fileName).toUtf8();
    const int code = sqlite3_open_v2(name.constData(), &handle_, flags, nullptr);
    if (code != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails. Its message is more specific
        // than the generic text for the code, and the handle must still be closed; sqlite3_close
        // on null does nothing.
        const QString reason = handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_))
                                       : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw IndexError(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + reason);
    }
    sqlite3_extended_result_codes(handle_, 1);
    // The file may come from anywhere: its schema runs no SQL of its own
    // (no views, triggers or functions it names), and no statement may
    // damage it on purpose.
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    if (mode == Mode::ReadOnly)
        execute("PRAGMA query_only = 1; PRAGMA cell_size_check = 1;");
}

void SqliteDatabase::limitWork(QDeadlineTimer deadline) {
    deadline_ = deadline;
    // SQLite is given the address of deadline_, so a later call replaces the deadline in place.
    // The check runs every 10000 instructions, so a statement can overrun the deadline by up to
    // that much work.
    sqlite3_progress_handler(handle_, 10000, endWhenDue, &deadline_);
}

QList<QStringList> SqliteDatabase::schema() {
    QList<QStringList> rows;
    SqliteStatement s =
        prepare("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
    while (s.step())
        rows.append({QString::fromUtf8(s.text(0)), QString::fromUtf8(s.text(1)),
                     QString::fromUtf8(s.text(2)), QString::fromUtf8(s.text(3))});
    return rows;
}

SqliteDatabase::~SqliteDatabase() {
    // close_v2 does not fail while statements are still unfinalized; it closes the connection once
    // the last of them is finalized.
    sqlite3_close_v2(handle_);
}

void SqliteDatabase::fail(int code) const {
    // sqlite3_errmsg holds the connection's most recent error, so fail() must run before anything
    // else uses the connection. An empty message falls back to the generic text for `code`.
    QString reason = QString::fromUtf8(sqlite3_errmsg(handle_));
    if (reason.isEmpty())
        reason = QString::fromUtf8(sqlite3_errstr(code));
    throw IndexError(QDir::toNativeSeparators(fileName_) + QStringLiteral(": ") + reason);
}

void SqliteDatabase::execute(const char* sql) {
    // sqlite3_exec runs the statements in `sql` one after another and stops at the first failure.
    const int code = sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

SqliteStatement SqliteDatabase::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // With -1 the text is read up to its terminating zero. Only the first statement is prepared,
    // and no tail is returned.
    const int code = sqlite3_prepare_v2(handle_, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK)
        fail(code);
    return SqliteStatement(*this, statement);
}

void SqliteDatabase::addTokenizer(const char* name, fts5_tokenizer* methods) {
    // The full-text module hands out its interface through a query.
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(handle_, "SELECT fts5(?1)", -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        // The fts5() function writes its interface pointer only into a pointer bound with exactly
        // the type tag "fts5_api_ptr". If nothing writes it, `api` stays null.
        sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
        // finalize returns the step's error, if there was one, so one code covers both calls.
        code = sqlite3_finalize(statement);
    }
    if (code != SQLITE_OK)
        fail(code);
    if (!api)
        throw IndexError(QDir::toNativeSeparators(fileName_) +
                         QStringLiteral(": SQLite was built without full-text search"));
    // The tokenizer is registered with no user data and no destructor, so `methods` must stay
    // valid as long as the connection is open.
    code = api->xCreateTokenizer(api, name, nullptr, methods, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

void SqliteDatabase::setBusyTimeout(int msecs) {
    // A timeout of zero or less turns the busy handler off, so a locked file fails at once.
    sqlite3_busy_timeout(handle_, msecs);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_), handle_(other.handle_) {
    // The moved-from statement holds no handle, and finalizing null does nothing.
    other.handle_ = nullptr;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(handle_);
}

void SqliteStatement::bind(int index, qint64 value) {
    if (const int code = sqlite3_bind_int64(handle_, index, value); code != SQLITE_OK)
        database_->fail(code);
}

void SqliteStatement::bind(int index, double value) {
    if (const int code = sqlite3_bind_double(handle_, index, value); code != SQLITE_OK)
        database_->fail(code);
}

void SqliteStatement::bind(int index, const QByteArray& utf8) {
    const int code =
        sqlite3_bind_text64(handle_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK)
        database_->fail(code);
}

void SqliteStatement::bindBytes(int index, const QByteArray& bytes) {
    const int code = sqlite3_bind_blob64(handle_, index, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        database_->fail(code);
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(handle_);
    if (code == SQLITE_ROW)
        return true;
    // Reset after the last row or after an error so the statement can run again. Reset keeps the
    // bound values.
    sqlite3_reset(handle_);
    if (code != SQLITE_DONE)
        database_->fail(code);
    return false;
}

void SqliteStatement::run() {
    // Any rows are stepped through and dropped.
    while (step()) {
    }
}

qint64 SqliteStatement::int64(int column) const {
    // Column reads are meaningful only after step() has returned true. SQLite converts the value
    // to the requested type, and NULL reads as 0.
    return sqlite3_column_int64(handle_, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(handle_, column);
}

QByteArray SqliteStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
    // The length is read after the text conversion, so it matches the converted text. A NULL
    // column gives an empty array.
    return QByteArray(data, sqlite3_column_bytes(handle_, column));
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

} // namespace qir::index
