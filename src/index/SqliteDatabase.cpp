#include "index/SqliteDatabase.h"

#include "index/IndexError.h"

#include <QDir>
#include <sqlite3.h>

namespace qir::index {

SqliteDatabase::SqliteDatabase(const QString& fileName, Mode mode) : fileName_(fileName) {
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    const int code = sqlite3_open_v2(QDir::toNativeSeparators(fileName).toUtf8().constData(),
                                     &handle_, flags, nullptr);
    if (code != SQLITE_OK) {
        const QString reason = handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_))
                                       : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw IndexError(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + reason);
    }
    sqlite3_extended_result_codes(handle_, 1);
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(handle_);
}

void SqliteDatabase::fail(int code) const {
    QString reason = QString::fromUtf8(sqlite3_errmsg(handle_));
    if (reason.isEmpty())
        reason = QString::fromUtf8(sqlite3_errstr(code));
    throw IndexError(QDir::toNativeSeparators(fileName_) + QStringLiteral(": ") + reason);
}

void SqliteDatabase::execute(const char* sql) {
    const int code = sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

SqliteStatement SqliteDatabase::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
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
        sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
        code = sqlite3_finalize(statement);
    }
    if (code != SQLITE_OK)
        fail(code);
    if (!api)
        throw IndexError(QDir::toNativeSeparators(fileName_) +
                         QStringLiteral(": SQLite was built without full-text search"));
    code = api->xCreateTokenizer(api, name, nullptr, methods, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

void SqliteDatabase::setBusyTimeout(int msecs) {
    sqlite3_busy_timeout(handle_, msecs);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_), handle_(other.handle_) {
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
    sqlite3_reset(handle_);
    if (code != SQLITE_DONE)
        database_->fail(code);
    return false;
}

void SqliteStatement::run() {
    while (step()) {
    }
}

qint64 SqliteStatement::int64(int column) const {
    return sqlite3_column_int64(handle_, column);
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(handle_, column);
}

QByteArray SqliteStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
    return QByteArray(data, sqlite3_column_bytes(handle_, column));
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

} // namespace qir::index
