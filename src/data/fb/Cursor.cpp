/*
 * Turns a prepared SELECT's output into a forward-only cursor with typed reads. Each fetch refills
 * the statement's shared row buffer, and every getter reads the current row through the
 * statement's OutputRow. The cursor ends its transaction only if it owns it. Reads must follow a
 * fetch that returned true; before that or after the end, requireRow throws. A closed attachment
 * counts as the end of the rows rather than as an error.
 */
#include "data/fb/Cursor.h"

#include "core/Error.h"
#include "core/Windows1252.h"
#include "data/fb/Blob.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/DayNumber.h"
#include "data/fb/Statement.h"

namespace qir::fb {

Cursor::Cursor(PreparedStatement& statement, std::unique_ptr<PreparedStatement> owned,
               std::unique_ptr<Transaction> ownedTransaction, Transaction* borrowedTransaction)
    : ownedTransaction_(std::move(ownedTransaction)),
      transaction_(ownedTransaction_ ? ownedTransaction_.get() : borrowedTransaction),
      owned_(std::move(owned)), statement_(&statement) {
    // The statement may have opened no cursor, and then the cursor starts closed and at its end,
    // so the first fetch returns false.
    open_ = statement_->cursorOpen_;
    atEnd_ = !open_;
}

Cursor::~Cursor() {
    try {
        // close can throw when committing the owned transaction or closing the statement cursor
        // fails, and a destructor must not let that escape.
        close();
    } catch (const Error&) {
        // The connection went away; the transaction dies with it.
    }
}

void Cursor::close() {
    if (open_) {
        // open_ is cleared before closeCursor runs, so a throwing closeCursor is never retried by
        // a later close or by the destructor.
        open_ = false;
        statement_->closeCursor();
    }
    onRow_ = false;
    atEnd_ = true;
    // Read-only: committing only ends the transaction. It is gone already
    // when the attachment was closed underneath the cursor.
    if (ownedTransaction_ && ownedTransaction_->active())
        ownedTransaction_->commit();
}

const std::vector<Column>& Cursor::columns() const {
    return statement_->columns();
}

int Cursor::columnIndex(const QString& name) const {
    const auto& cols = columns();
    for (size_t i = 0; i < cols.size(); ++i) {
        // Matches the result alias, not the source column name; with duplicate aliases the first
        // column wins.
        if (cols[i].alias.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool Cursor::fetch() {
    // Checking the attachment first keeps dsql_fetch from being called on a handle that no longer
    // exists; the caller just sees the end of the rows.
    if (open_ && !statement_->connection_->attached())
        close(); // the attachment was closed underneath: no rows remain
    if (!open_)
        return false;
    const Api& api = statement_->connection_->api();
    Status status;
    const ISC_STATUS rc =
        api.dsql_fetch(status.get(), &statement_->handle_, 1, statement_->output_.get());
    // 100 is the fetch's end-of-rows return. After it onRow_ is false, so any further value read
    // throws instead of returning stale data.
    if (rc == 100) {
        onRow_ = false;
        atEnd_ = true;
        open_ = false;
        statement_->closeCursor();
        return false;
    }
    status.check(api);
    onRow_ = true;
    return true;
}

const OutputRow& Cursor::row() const {
    requireRow();
    return *statement_->row_;
}

void Cursor::requireRow() const {
    if (!onRow_)
        throw Error(QStringLiteral("The cursor has no current row"));
}

bool Cursor::isNull(int col) const {
    return row().isNull(col);
}

double Cursor::toDouble(int col) const {
    // Each getter tests null first, so a null reads as 0, false or an empty view whatever its
    // type; only non-null values of the wrong type reach the throwing OutputRow readers.
    return isNull(col) ? 0.0 : row().toDouble(col);
}
qint64 Cursor::toInt64(int col) const {
    return isNull(col) ? 0 : row().toInt64(col);
}
bool Cursor::toBool(int col) const {
    return !isNull(col) && row().toBool(col);
}
qint32 Cursor::dayNumber(int col) const {
    return isNull(col) ? 0 : row().dayNumber(col);
}
qint32 Cursor::msecs(int col) const {
    return isNull(col) ? 0 : row().msecs(col);
}
QByteArrayView Cursor::textView(int col) const {
    return isNull(col) ? QByteArrayView() : row().textView(col);
}
BlobId Cursor::blobId(int col) const {
    // No null test here, because OutputRow::blobId already returns an empty id for a null blob.
    return row().blobId(col);
}

QByteArray Cursor::readBlob(int col) {
    const BlobId id = blobId(col);
    // A null blob yields an empty array without opening the blob.
    if (id.isEmpty())
        return {};
    return fb::readBlob(*transaction_, id);
}

namespace {

QString numberText(double value) {
    // Whole numbers without a decimal part, as a double column holding an
    // entry number (1, 2, ...) reads.
    return QString::number(value, 'g', 15);
}

} // namespace

QString Cursor::text(int col) {
    if (isNull(col))
        return {};
    const Column& c = columns()[size_t(col)];
    switch (c.type) {
    case ColumnType::Double:
        return numberText(row().toDouble(col));
    case ColumnType::Smallint:
    case ColumnType::Integer:
    case ColumnType::Int64:
        // A scaled integer is printed with -scale decimals: 12345 stored at scale -2 gives
        // "123.45", and 5 at scale -2 gives "0.05".
        return c.scale == 0 ? QString::number(row().toInt64(col))
                            : QString::number(row().toDouble(col), 'f', -c.scale);
    case ColumnType::Date:
        return toQDate(row().dayNumber(col)).toString(QStringLiteral("dd/MM/yyyy"));
    case ColumnType::Time:
        return toQTime(row().msecs(col)).toString(QStringLiteral("hh:mm:ss"));
    case ColumnType::Timestamp:
        return toQDate(row().dayNumber(col)).toString(QStringLiteral("dd/MM/yyyy")) +
               QLatin1Char(' ') + toQTime(row().msecs(col)).toString(QStringLiteral("hh:mm:ss"));
    case ColumnType::Text:
        return cp1252::toUnicode(row().textView(col));
    case ColumnType::Boolean:
        return row().toBool(col) ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnType::Blob:
        if (c.isTextBlob())
            return cp1252::toUnicode(readBlob(col));
        return QStringLiteral("(BLOB)");
    }
    // Reached only for a ColumnType value outside the cases above.
    return {};
}

} // namespace qir::fb
