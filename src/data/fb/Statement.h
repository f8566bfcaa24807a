#pragma once

#include "data/fb/Connection.h"
#include "data/fb/Sqlda.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace qir::fb {

class Cursor;

// A prepared statement with `?` parameters, executed as often as wanted.
// Each parameter keeps its value until it is set again.
class PreparedStatement {
public:
    // Prepares `sql` (converted to Windows-1252) in `transaction`, or in a
    // short transaction of its own when none is given.
    PreparedStatement(ConnectionPtr connection, const QString& sql,
                      Transaction* transaction = nullptr);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    int parameterCount() const;
    // True for a SELECT (and anything else that returns rows through a cursor).
    bool returnsRows() const { return returnsRows_; }
    const std::vector<Column>& columns() const;

    void setNull(int index);
    void setDouble(int index, double value);
    void setInt64(int index, qint64 value);
    // Exact bytes in the connection's character set. A text blob parameter
    // takes any length.
    void setText(int index, const QByteArray& bytes);
    // For a blob parameter: the text is stored as a blob of its own just
    // before the statement runs, so it does not travel in the statement's
    // message (which has a size limit).
    void setTextBlob(int index, const QByteArray& bytes);
    void setDate(int index, qint32 dayNumber);
    void setTime(int index, qint32 msecs);

    // Runs a statement that returns no rows in its own read-committed
    // transaction, committed at once.
    void execute();
    // Runs it in `transaction`, which the caller commits.
    void execute(Transaction& transaction);

    // Opens the result of a SELECT in a read-committed transaction of the
    // cursor's own. One cursor per statement at a time.
    std::unique_ptr<Cursor> open();
    // The same, the cursor owning the statement.
    static std::unique_ptr<Cursor> open(std::unique_ptr<PreparedStatement> statement);
    // Opens it in `transaction`, which outlives the cursor and which the
    // caller ends: many short reads without a transaction each.
    std::unique_ptr<Cursor> open(Transaction& transaction);

private:
    // Frees the statement handle, if any.
    void drop() noexcept;
    friend class Cursor;
    struct Parameter;
    void prepare(const QString& sql, Transaction& transaction);
    Parameter& parameter(int index, XSQLVAR*& var);
    void bindParameters(Transaction& transaction);
    void run(Transaction& transaction);
    void closeCursor() noexcept;

    ConnectionPtr connection_;
    isc_stmt_handle handle_ = 0;
    Sqlda input_;
    Sqlda output_;
    std::unique_ptr<OutputRow> row_;
    std::vector<Parameter> parameters_;
    bool returnsRows_ = false;
    bool cursorOpen_ = false;
};

} // namespace qir::fb
