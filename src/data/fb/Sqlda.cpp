/*
 * Holds the XSQLDA descriptors and reads result rows out of them. Sqlda owns a zeroed block sized
 * for n variables. describeColumn maps one described variable to a Column. OutputRow::bind points
 * each variable's data and null indicator into one buffer. The typed readers then decode that
 * buffer after every fetch. The low bit of sqltype is the nullable flag, so each type test masks
 * it off.
 */
#include "data/fb/Sqlda.h"

#include "core/Error.h"
#include "core/Windows1252.h"
#include "data/fb/DayNumber.h"

#include <cmath>
#include <cstring>

namespace qir::fb {

Sqlda::Sqlda(int capacity) {
    // A capacity below 1 still allocates one variable, so a first describe always has a place to
    // report the real count.
    const int n = capacity < 1 ? 1 : capacity;
    const size_t size = XSQLDA_LENGTH(n);
    storage_ = std::make_unique<char[]>(size);
    // The block is zeroed so that every variable starts with null data and indicator pointers.
    std::memset(storage_.get(), 0, size);
    get()->version = SQLDA_VERSION1;
    get()->sqln = short(n);
}

namespace {

int bytesPerCharacter(int charsetId) {
    switch (charsetId) {
    case 3:
        return 3; // UNICODE_FSS
    case 4:
    case 69:
        return 4; // UTF8, GB18030
    case 5:
    case 6:
    case 44:
    case 56:
    case 57:
    case 67:
    case 68:
        return 2; // Asian DBCS sets
    default:
        // Any charset not listed counts one byte per character.
        return 1;
    }
}

QString name(const char* text, short length) {
    // The names are fixed-length fields and are not null-terminated, so the given length bounds
    // them.
    return cp1252::toUnicode(QByteArrayView(text, length));
}

size_t align8(size_t n) {
    // Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
    return (n + 7) & ~size_t(7);
}

// Bytes a value of this variable takes in the row buffer.
size_t valueSize(const XSQLVAR& v) {
    switch (v.sqltype & ~1) {
    case SQL_VARYING:
        // A VARYING value carries a 2-byte length before its bytes: sqllen 10 takes 12.
        return size_t(v.sqllen) + sizeof(short);
    default:
        return size_t(v.sqllen);
    }
}

} // namespace

Column describeColumn(const XSQLVAR& v) {
    Column c;
    c.name = name(v.sqlname, v.sqlname_length);
    c.alias = name(v.aliasname, v.aliasname_length);
    c.relation = name(v.relname, v.relname_length);
    c.nullable = (v.sqltype & 1) != 0;
    c.scale = v.sqlscale;
    c.width = v.sqllen;
    switch (v.sqltype & ~1) {
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_D_FLOAT:
        c.type = ColumnType::Double;
        break;
    case SQL_SHORT:
        c.type = ColumnType::Smallint;
        break;
    case SQL_LONG:
        c.type = ColumnType::Integer;
        break;
    case SQL_INT64:
        c.type = ColumnType::Int64;
        break;
    case SQL_TYPE_DATE:
        c.type = ColumnType::Date;
        break;
    case SQL_TYPE_TIME:
        c.type = ColumnType::Time;
        break;
    case SQL_TIMESTAMP:
        c.type = ColumnType::Timestamp;
        break;
    case SQL_BOOLEAN:
        c.type = ColumnType::Boolean;
        break;
    case SQL_BLOB:
    case SQL_QUAD:
        c.type = ColumnType::Blob;
        c.blobSubtype = v.sqlsubtype;
        break;
    case SQL_TEXT:
    case SQL_VARYING:
        c.type = ColumnType::Text;
        c.fixedLength = (v.sqltype & ~1) == SQL_TEXT;
        c.charsetId = v.sqlsubtype & 0xFF;
        // The width is in characters: sqllen 40 in a 4-byte charset gives 10.
        c.width = v.sqllen / bytesPerCharacter(c.charsetId);
        break;
    default:
        throw Error(QStringLiteral("Unsupported column type %1 in column %2")
                        .arg(v.sqltype & ~1)
                        .arg(c.alias));
    }
    return c;
}

void OutputRow::bind(Sqlda& sqlda) {
    sqlda_ = &sqlda;
    columns_.clear();
    const int n = sqlda.count();
    columns_.reserve(n);
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        columns_.push_back(describeColumn(sqlda.var(i)));
        // The first pass only sizes the buffer, so it is allocated once. Filling pointers while it
        // grew would leave earlier sqldata pointers dangling. A single-byte VARCHAR(10) takes 16 +
        // 8 = 24 bytes.
        total += align8(valueSize(sqlda.var(i))) + align8(sizeof(ISC_SHORT));
    }
    buffer_.assign(total, 0);
    size_t offset = 0;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = sqlda.var(i);
        v.sqldata = buffer_.data() + offset;
        offset += align8(valueSize(v));
        // Each value is followed by its 2-byte null indicator, each padded to 8 bytes. Both the
        // buffer and the bound sqlda must stay in place for as long as rows are read; a second
        // bind reallocates and repoints everything.
        v.sqlind = reinterpret_cast<ISC_SHORT*>(buffer_.data() + offset);
        offset += align8(sizeof(ISC_SHORT));
    }
}

const XSQLVAR& OutputRow::var(int col) const {
    // The check is against the bound column count, which also rejects every column before bind.
    if (col < 0 || col >= int(columns_.size()))
        throw Error(QStringLiteral("Column index %1 out of range").arg(col));
    return sqlda_->var(col);
}

void OutputRow::wrongType(int col, const char* wanted) const {
    throw Error(QStringLiteral("Column %1 cannot be read as %2")
                    .arg(columns_[col].alias, QLatin1String(wanted)));
}

bool OutputRow::isNull(int col) const {
    const XSQLVAR& v = var(col);
    // A non-nullable column is never null whatever its indicator holds; -1 marks null.
    return (v.sqltype & 1) && *v.sqlind == -1;
}

namespace {

template <typename T> T load(const char* data) {
    T value;
    // memcpy reads the value without relying on its alignment or type inside the char buffer.
    std::memcpy(&value, data, sizeof value);
    return value;
}

double scaled(qint64 value, int scale) {
    // A stored 12345 at scale -2 gives 12345 × 10^-2 = 123.45.
    return scale == 0 ? double(value) : double(value) * std::pow(10.0, scale);
}

} // namespace

double OutputRow::toDouble(int col) const {
    const XSQLVAR& v = var(col);
    switch (v.sqltype & ~1) {
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(v.sqldata);
    case SQL_FLOAT:
        return load<float>(v.sqldata);
    case SQL_SHORT:
        return scaled(load<ISC_SHORT>(v.sqldata), v.sqlscale);
    case SQL_LONG:
        return scaled(load<ISC_LONG>(v.sqldata), v.sqlscale);
    case SQL_INT64:
        return scaled(load<ISC_INT64>(v.sqldata), v.sqlscale);
    default:
        wrongType(col, "a number");
    }
}

qint64 OutputRow::toInt64(int col) const {
    const XSQLVAR& v = var(col);
    switch (v.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A scaled integer rounds its decimal value: 123.45 gives 123, and 2.5 gives 3, since
        // llround rounds halves away from zero.
        if (v.sqlscale != 0)
            return qint64(std::llround(toDouble(col)));
        // An unscaled value is read directly so a large INT64 keeps all its digits, which a round
        // trip through double would lose.
        if ((v.sqltype & ~1) == SQL_SHORT)
            return load<ISC_SHORT>(v.sqldata);
        if ((v.sqltype & ~1) == SQL_LONG)
            return load<ISC_LONG>(v.sqldata);
        return load<ISC_INT64>(v.sqldata);
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case SQL_D_FLOAT:
        return qint64(std::llround(toDouble(col)));
    default:
        wrongType(col, "an integer");
    }
}

bool OutputRow::toBool(int col) const {
    const XSQLVAR& v = var(col);
    if ((v.sqltype & ~1) != SQL_BOOLEAN)
        wrongType(col, "a boolean");
    // Any nonzero byte reads as true.
    return *v.sqldata != 0;
}

qint32 OutputRow::dayNumber(int col) const {
    const XSQLVAR& v = var(col);
    switch (v.sqltype & ~1) {
    case SQL_TYPE_DATE:
        // Server day 0 becomes day number 2400001.
        return load<ISC_DATE>(v.sqldata) + kServerDateToJulianDay;
    case SQL_TIMESTAMP:
        return load<ISC_TIMESTAMP>(v.sqldata).timestamp_date + kServerDateToJulianDay;
    default:
        wrongType(col, "a date");
    }
}

qint32 OutputRow::msecs(int col) const {
    // The server keeps time in units of 1/10000 s.
    const XSQLVAR& v = var(col);
    switch (v.sqltype & ~1) {
    case SQL_TYPE_TIME:
        // 12345 server units are 1234 ms; the tenths of a millisecond are truncated.
        return qint32(load<ISC_TIME>(v.sqldata) / 10);
    case SQL_TIMESTAMP:
        return qint32(load<ISC_TIMESTAMP>(v.sqldata).timestamp_time / 10);
    default:
        wrongType(col, "a time");
    }
}

QByteArrayView OutputRow::textView(int col) const {
    const XSQLVAR& v = var(col);
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        // CHAR returns all sqllen bytes, blank padding included.
        return QByteArrayView(v.sqldata, v.sqllen);
    case SQL_VARYING:
        // VARYING returns only the length given by its 2-byte prefix.
        return QByteArrayView(v.sqldata + sizeof(short), load<short>(v.sqldata));
    default:
        wrongType(col, "text");
    }
}

BlobId OutputRow::blobId(int col) const {
    const XSQLVAR& v = var(col);
    if ((v.sqltype & ~1) != SQL_BLOB && (v.sqltype & ~1) != SQL_QUAD)
        wrongType(col, "a blob");
    BlobId id;
    // A null blob leaves the id all zero, which isEmpty reports as no blob.
    if (!isNull(col))
        id.quad = load<ISC_QUAD>(v.sqldata);
    return id;
}

} // namespace qir::fb
