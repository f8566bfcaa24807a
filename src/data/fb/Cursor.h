#pragma once

#include "data/fb/Column.h"
#include "data/fb/Connection.h"
#include "data/fb/Sqlda.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace qir::fb {

class OutputRow;
class PreparedStatement;

// The open result of a SELECT, read forward one row at a time. The values of
// the current row are decoded only when asked for; the row buffer is reused
// by every fetch. Closing (or destroying) the cursor ends its transaction.
class Cursor {
public:
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const std::vector<Column>& columns() const;
    int columnCount() const { return int(columns().size()); }
    // Index of the column whose result name matches (ASCII case ignored), or -1.
    int columnIndex(const QString& name) const;

    // Moves to the next row; false after the last.
    bool fetch();
    bool atEnd() const { return atEnd_; }
    void close();

    // The current row's values. Reading a value of the wrong type throws
    // qir::Error; a null value reads as 0 or empty.
    bool isNull(int col) const;
    double toDouble(int col) const;
    qint64 toInt64(int col) const;
    bool toBool(int col) const;
    qint32 dayNumber(int col) const; // see DayNumber.h
    qint32 msecs(int col) const;     // milliseconds since midnight
    // Text columns: the exact bytes in the connection's character set; CHAR
    // keeps its trailing blanks. The view is valid until the next fetch.
    QByteArrayView textView(int col) const;
    QByteArray textBytes(int col) const { return textView(col).toByteArray(); }
    BlobId blobId(int col) const;
    // The whole blob of the current row (any length), as bytes.
    QByteArray readBlob(int col);
    // Any column as text: numbers without trailing zeros, dates dd/MM/yyyy,
    // times hh:mm:ss, text and text blobs converted from Windows-1252,
    // null as the empty text.
    QString text(int col);

    // The cursor's transaction (blobs read by id in it stay consistent with
    // the rows).
    Transaction& transaction() { return *transaction_; }

private:
    friend class PreparedStatement;
    // The cursor commits (ends) a transaction it owns when closed; a
    // borrowed one is the caller's to end.
    Cursor(PreparedStatement& statement, std::unique_ptr<PreparedStatement> owned,
           std::unique_ptr<Transaction> ownedTransaction,
           Transaction* borrowedTransaction = nullptr);
    const OutputRow& row() const;
    void requireRow() const;

    std::unique_ptr<Transaction> ownedTransaction_;
    Transaction* transaction_;
    std::unique_ptr<PreparedStatement> owned_;
    PreparedStatement* statement_;
    bool open_ = true;
    bool onRow_ = false;
    bool atEnd_ = false;
};

} // namespace qir::fb
