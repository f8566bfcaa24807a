#pragma once

#include <QString>

namespace qir::fb {

enum class ColumnType {
    Double,   // DOUBLE PRECISION, FLOAT
    Smallint, // SMALLINT (and NUMERIC/DECIMAL stored in one, see scale)
    Integer,  // INTEGER
    Int64,    // BIGINT
    Date,
    Time,
    Timestamp,
    Text, // CHAR and VARCHAR
    Blob,
    Boolean,
};

// What the statement tells about one column of its result.
struct Column {
    QString name;     // the column's own name (empty for an expression)
    QString alias;    // the name the result gives it (AS ...)
    QString relation; // the table it comes from (empty for an expression)
    ColumnType type = ColumnType::Text;
    int scale = 0; // negative for NUMERIC/DECIMAL: value = stored × 10^scale
    int width = 0; // declared length in characters (text), bytes otherwise
    bool nullable = true;
    bool fixedLength = false; // CHAR: the value keeps its trailing blanks
    int blobSubtype = 0;      // 1 = text
    int charsetId = 0;

    bool isTextBlob() const { return type == ColumnType::Blob && blobSubtype == 1; }
};

} // namespace qir::fb
