/*
 * Prepares one SQL statement on a connection and runs it as often as wanted, with parameter values
 * kept between runs. Preparing fills the output descriptor and the input descriptor, then points
 * each input variable's data and null indicator into a Parameter element that holds its value. The
 * setters change only that element and its variable. A run first writes any pending text blobs and
 * copies their ids into the parameter buffers, then executes. open() marks a row-returning
 * statement as having a cursor, and run() refuses to execute again until closeCursor() clears the
 * mark.
 */
#include "data/fb/Statement.h"

#include "core/Windows1252.h"
#include "data/fb/Blob.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/DayNumber.h"

#include <cstring>
#include <limits>

namespace qir::fb {

// A parameter's value lives here; its variable points into it.
struct PreparedStatement::Parameter {
    // The described type is kept so setNull, setText and setTextBlob can still tell the original
    // column type after a setter has overwritten the variable's sqltype.
    ISC_SHORT described = 0; // the type the server asked for (without the null flag)
    // -1 means NULL, so a parameter that was never set is sent as NULL; parameter() sets it to 0
    // whenever a value is set.
    ISC_SHORT nullFlag = -1;
    // The buffer is at least 8 bytes and 8-aligned, so it can hold a double, a 64-bit integer or a
    // blob id in place.
    alignas(8) char scalar[sizeof(ISC_QUAD) > 8 ? sizeof(ISC_QUAD) : 8] = {};
    // This holds the bytes of a text parameter; sqldata points at them for inline text, and
    // bindParameters reads them for a blob.
    QByteArray text;
    // The flag stays set after a run, so every execution writes a new blob from the same text
    // until the parameter is set again.
    bool blobPending = false; // text for a blob parameter, stored at execution
};

namespace {

// Texts up to this length travel to a blob parameter as plain text and the
// server stores the blob; longer ones are written as a blob first.
constexpr qsizetype kInlineBlobText = std::numeric_limits<ISC_SHORT>::max();

// The info reply starts with the item code, then a little-endian 2-byte length, then a
// little-endian value of that many bytes.
class StatementInfo {
public:
    static bool returnsRows(const Api& api, isc_stmt_handle* handle) {
        const char items[] = {isc_info_sql_stmt_type};
        char buffer[16] = {};
        Status status;
        api.dsql_sql_info(status.get(), handle, sizeof items, items, sizeof buffer, buffer);
        status.check(api);
        if (buffer[0] != isc_info_sql_stmt_type)
            return false;
        // For example, length bytes 4 and 0 give 4, and the value bytes b0..b3 then combine as b0
        // | b1<<8 | b2<<16 | b3<<24; at most 4 bytes are read, so a larger length cannot run past
        // the int.
        const int length = int(static_cast<unsigned char>(buffer[1])) |
                           (int(static_cast<unsigned char>(buffer[2])) << 8);
        int type = 0;
        for (int i = 0; i < length && i < 4; ++i)
            type |= int(static_cast<unsigned char>(buffer[3 + i])) << (8 * i);
        return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }
};

} // namespace

// With no transaction given, a read-only transaction of its own is opened for the prepare and
// committed straight after.
PreparedStatement::PreparedStatement(ConnectionPtr connection, const QString& sql,
                                     Transaction* transaction)
    : connection_(std::move(connection)) {
    // A constructor that throws runs no destructor: a refused statement
    // would keep its handle on a connection that lives for the whole run.
    try {
        if (transaction) {
            prepare(sql, *transaction);
        } else {
            Transaction own(connection_, Transaction::Access::ReadOnly);
            prepare(sql, own);
            own.commit();
        }
    } catch (...) {
        // The handle may already be allocated when a later step fails, so it is freed here before
        // the exception goes on.
        drop();
        throw;
    }
}

PreparedStatement::~PreparedStatement() {
    drop();
}

void PreparedStatement::drop() noexcept {
    // Detaching released the statement with the attachment.
    if (handle_ != 0 && connection_->attached()) {
        Status status;
        connection_->api().dsql_free_statement(status.get(), &handle_, DSQL_drop);
    }
    // Resetting to 0 makes a second call do nothing, and it forgets the handle even when the
    // statement was not freed because the connection had detached.
    handle_ = 0;
}

void PreparedStatement::prepare(const QString& sql, Transaction& transaction) {
    const Api& api = connection_->api();
    Status status;
    api.dsql_allocate_statement(status.get(), &connection_->handle, &handle_);
    status.check(api);

    const QByteArray text = cp1252::fromUnicode(sql);
    api.dsql_prepare(status.get(), transaction.handle(), &handle_, 0, text.constData(),
                     connection_->dialect, output_.get());
    status.check(api);
    // The first prepare fills only as many columns as the descriptor has room for. When that is
    // too few, the descriptor is grown and the columns are described again.
    if (output_.needsMore()) {
        output_.grow();
        api.dsql_describe(status.get(), &handle_, 1, output_.get());
        status.check(api);
    }
    api.dsql_describe_bind(status.get(), &handle_, 1, input_.get());
    status.check(api);
    if (input_.needsMore()) {
        input_.grow();
        api.dsql_describe_bind(status.get(), &handle_, 1, input_.get());
        status.check(api);
    }
    returnsRows_ = StatementInfo::returnsRows(api, &handle_);
    row_ = std::make_unique<OutputRow>();
    row_->bind(output_);

    // The vector is sized once here and never resized, because each variable's sqlind and sqldata
    // point into its elements.
    parameters_ = std::vector<Parameter>(size_t(input_.count()));
    for (int i = 0; i < input_.count(); ++i) {
        XSQLVAR& v = input_.var(i);
        parameters_[size_t(i)].described = ISC_SHORT(v.sqltype & ~1);
        // Setting the low bit marks every parameter as nullable, so the server reads the indicator
        // that points at nullFlag.
        v.sqltype |= 1;
        v.sqlind = &parameters_[size_t(i)].nullFlag;
        v.sqldata = parameters_[size_t(i)].scalar;
    }
}

int PreparedStatement::parameterCount() const {
    return input_.count();
}

const std::vector<Column>& PreparedStatement::columns() const {
    return row_->columns();
}

PreparedStatement::Parameter& PreparedStatement::parameter(int index, XSQLVAR*& var) {
    // Indexes start at 0 here, while the error messages of the setters count parameters from 1.
    if (index < 0 || index >= parameterCount())
        throw Error(QStringLiteral("Parameter index %1 out of range").arg(index));
    var = &input_.var(index);
    Parameter& p = parameters_[size_t(index)];
    p.nullFlag = 0;
    p.blobPending = false;
    // sqldata is pointed back at the scalar buffer because setText may have pointed it at the
    // text, and sqlscale 0 sends numbers unscaled.
    var->sqldata = p.scalar;
    var->sqlscale = 0;
    return p;
}

void PreparedStatement::setNull(int index) {
    XSQLVAR* v = nullptr;
    Parameter& p = parameter(index, v);
    p.nullFlag = -1;
    // A type the server accepts for any parameter; the value is not read.
    v->sqltype = ISC_SHORT(p.described | 1);
    // A text column gets a zero-length SQL_TEXT, so no bytes are read from the scalar buffer,
    // which sqldata now points at.
    if (p.described == SQL_VARYING || p.described == SQL_TEXT)
        v->sqltype = SQL_TEXT | 1, v->sqllen = 0;
}

void PreparedStatement::setDouble(int index, double value) {
    XSQLVAR* v = nullptr;
    Parameter& p = parameter(index, v);
    std::memcpy(p.scalar, &value, sizeof value);
    v->sqltype = SQL_DOUBLE | 1;
    v->sqllen = sizeof(double);
}

void PreparedStatement::setInt64(int index, qint64 value) {
    XSQLVAR* v = nullptr;
    Parameter& p = parameter(index, v);
    const ISC_INT64 stored = value;
    std::memcpy(p.scalar, &stored, sizeof stored);
    v->sqltype = SQL_INT64 | 1;
    v->sqllen = sizeof(ISC_INT64);
}

void PreparedStatement::setTextBlob(int index, const QByteArray& bytes) {
    XSQLVAR* v = nullptr;
    Parameter& p = parameter(index, v);
    if (p.described != SQL_BLOB)
        throw Error(QStringLiteral("Parameter %1 is not a blob").arg(index + 1));
    p.text = bytes;
    p.blobPending = true;
    v->sqltype = SQL_BLOB | 1;
    // Subtype 1 marks the blob as text; the id is filled in by bindParameters just before the
    // statement runs.
    v->sqlsubtype = 1;
    v->sqllen = sizeof(ISC_QUAD);
}

void PreparedStatement::setText(int index, const QByteArray& bytes) {
    XSQLVAR* v = nullptr;
    Parameter& p = parameter(index, v);
    p.text = bytes;
    // Up to kInlineBlobText bytes, the text fits the 16-bit sqllen even for a blob column. Longer
    // text is accepted only for a blob: 40000 bytes for a VARCHAR parameter throws, while for a
    // blob it is stored at execution.
    if (bytes.size() > kInlineBlobText) {
        if (p.described != SQL_BLOB)
            throw Error(QStringLiteral("Text of %1 bytes is too long for parameter %2")
                            .arg(bytes.size())
                            .arg(index + 1));
        p.blobPending = true;
        v->sqltype = SQL_BLOB | 1;
        v->sqlsubtype = 1;
        v->sqllen = sizeof(ISC_QUAD);
        return;
    }
    v->sqltype = SQL_TEXT | 1;
    v->sqllen = ISC_SHORT(bytes.size());
    // QByteArray's data is never null, so an empty text is a valid pointer.
    v->sqldata = p.text.data();
}

void PreparedStatement::setDate(int index, qint32 dayNumber) {
    XSQLVAR* v = nullptr;
    Parameter& p = parameter(index, v);
    // The caller's day number becomes the server's date by subtracting the kServerDateToJulianDay
    // offset.
    const ISC_DATE stored = dayNumber - kServerDateToJulianDay;
    std::memcpy(p.scalar, &stored, sizeof stored);
    v->sqltype = SQL_TYPE_DATE | 1;
    v->sqllen = sizeof(ISC_DATE);
}

void PreparedStatement::setTime(int index, qint32 msecs) {
    // The server's time counts tenths of a millisecond: 1500 ms becomes 15000 ticks.
    setTimeTicks(index, quint32(msecs) * 10);
}

void PreparedStatement::setTimeTicks(int index, quint32 ticks) {
    XSQLVAR* v = nullptr;
    Parameter& p = parameter(index, v);
    const ISC_TIME stored = ticks;
    std::memcpy(p.scalar, &stored, sizeof stored);
    v->sqltype = SQL_TYPE_TIME | 1;
    v->sqllen = sizeof(ISC_TIME);
}

void PreparedStatement::bindParameters(Transaction& transaction) {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        Parameter& p = parameters_[i];
        if (!p.blobPending)
            continue;
        // The blob is written in the same transaction as the statement, so it is committed or
        // rolled back with it.
        const BlobId id = writeBlob(transaction, p.text);
        std::memcpy(p.scalar, &id.quad, sizeof id.quad);
    }
}

void PreparedStatement::run(Transaction& transaction) {
    if (cursorOpen_)
        throw Error(QStringLiteral("The statement's cursor is still open"));
    bindParameters(transaction);
    const Api& api = connection_->api();
    Status status;
    api.dsql_execute2(status.get(), transaction.handle(), &handle_, 1,
                      parameterCount() > 0 ? input_.get() : nullptr, nullptr);
    status.check(api);
}

void PreparedStatement::execute(Transaction& transaction) {
    run(transaction);
}

void PreparedStatement::execute() {
    Transaction own(connection_);
    run(own);
    own.commit();
}

std::unique_ptr<Cursor> PreparedStatement::open() {
    auto transaction = std::make_unique<Transaction>(connection_, Transaction::Access::ReadOnly);
    run(*transaction);
    // Only a row-returning statement leaves a cursor to close; any other statement stays free to
    // run again at once.
    cursorOpen_ = returnsRows_;
    // The cursor owns the read-only transaction, which ends with the cursor.
    return std::unique_ptr<Cursor>(new Cursor(*this, nullptr, std::move(transaction)));
}

std::unique_ptr<Cursor> PreparedStatement::open(Transaction& transaction) {
    run(transaction);
    cursorOpen_ = returnsRows_;
    // The cursor only points at the caller's transaction and does not own it.
    return std::unique_ptr<Cursor>(new Cursor(*this, nullptr, nullptr, &transaction));
}

std::unique_ptr<Cursor> PreparedStatement::open(std::unique_ptr<PreparedStatement> statement) {
    // The reference is taken before the unique_ptr is moved into the cursor, which then owns the
    // statement as well as the transaction.
    PreparedStatement& s = *statement;
    auto transaction = std::make_unique<Transaction>(s.connection_, Transaction::Access::ReadOnly);
    s.run(*transaction);
    s.cursorOpen_ = s.returnsRows_;
    return std::unique_ptr<Cursor>(new Cursor(s, std::move(statement), std::move(transaction)));
}

void PreparedStatement::closeCursor() noexcept {
    if (!cursorOpen_)
        return;
    cursorOpen_ = false;
    if (connection_->attached()) {
        Status status;
        // DSQL_close only closes the open cursor and keeps the statement prepared, so it can run
        // again; the flag is cleared first, so a detached connection still leaves the statement
        // usable.
        connection_->api().dsql_free_statement(status.get(), &handle_, DSQL_close);
    }
}

} // namespace qir::fb
