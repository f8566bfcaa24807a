#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct fts5_tokenizer;

namespace qir::index {

class SqliteStatement;

// Creates the empty file `fileName`, failing when anything (a link too)
// is there already: a new index is never written where somebody else chose.
void createExclusively(const QString& fileName);

// One open SQLite database file; closed in the destructor. Every failure is
// an IndexError "<file>: <SQLite's message>". The file is opened only when it
// is a regular file reached without a link, and with SQLite's defensive
// settings: no views or triggers, nothing its schema names is run.
class SqliteDatabase {
public:
    // Memory: a database of its own in memory (fileName names it in errors).
    enum class Mode { ReadOnly, ReadWrite, Memory };

    SqliteDatabase(const QString& fileName, Mode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void execute(const char* sql);
    SqliteStatement prepare(const char* sql);
    // How long a statement waits for another process's lock before it fails.
    void setBusyTimeout(int msecs);
    // Makes a full-text tokenizer known under `name` on this connection.
    void addTokenizer(const char* name, fts5_tokenizer* methods);

    // Every statement from now on fails once `deadline` has passed.
    void limitWork(QDeadlineTimer deadline);
    // Each schema object: type, name, table name and its SQL, by name.
    QList<QStringList> schema();

    const QString& fileName() const { return fileName_; }
    [[noreturn]] void fail(int code) const;

private:
    friend class SqliteStatement;
    QString fileName_;
    sqlite3* handle_ = nullptr;
    QDeadlineTimer deadline_;
};

// A prepared statement; finalized in the destructor. Parameters count from 1,
// result columns from 0, as SQLite's own interface does.
class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&& other) noexcept;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    void bind(int index, qint64 value);
    void bind(int index, double value);
    // UTF-8 text, copied by SQLite.
    void bind(int index, const QByteArray& utf8);
    // Bytes in no particular encoding, copied by SQLite.
    void bindBytes(int index, const QByteArray& bytes);
    // Moves to the next row; false when there is none (the statement is then
    // reset and may be bound and run again).
    bool step();
    // Runs a statement that returns no rows, then resets it.
    void run();

    qint64 int64(int column) const;
    double real(int column) const;
    QByteArray text(int column) const;
    bool isNull(int column) const;

private:
    friend class SqliteDatabase;
    SqliteStatement(const SqliteDatabase& database, sqlite3_stmt* handle)
        : database_(&database), handle_(handle) {}

    const SqliteDatabase* database_;
    sqlite3_stmt* handle_;
};

} // namespace qir::index
