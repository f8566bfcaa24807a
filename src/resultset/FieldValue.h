#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <variant>

// The values a result set holds. Texts are the connection's Windows-1252
// bytes exactly as received: nothing here decodes them.
namespace qir::rs {

// What a column holds. Everything the log table has, nothing more.
enum class FieldKind {
    Double,   // DOUBLE PRECISION
    Date,     // calendar date as a day number
    Time,     // time of day in milliseconds since midnight
    Text,     // CHAR / VARCHAR, Windows-1252 bytes
    TextBlob, // BLOB SUB_TYPE TEXT: fetched on demand, one row at a time
};

// One column as the statement describes it.
struct FieldDescription {
    QString name; // as the statement returns it (e.g. "USUARIO")
    FieldKind kind = FieldKind::Text;
    int width = 0;         // declared width of a text in characters; 0 when none
    bool required = false; // declared NOT NULL

    bool isBlob() const { return kind == FieldKind::TextBlob; }
};

// Days counted from 1 January of year 1 (that day is 1), proleptic Gregorian,
// the numbering the data packet and the sort use.
struct DayNumber {
    std::int32_t days = 0;
    friend bool operator==(DayNumber, DayNumber) = default;
};

// Milliseconds since midnight, 0 .. 86 399 999.
struct TimeOfDay {
    std::uint32_t ms = 0;
    friend bool operator==(TimeOfDay, TimeOfDay) = default;
};

// A column's value in one row: null (monostate) or a value of the column's
// kind. Text blobs read through the result set are loaded texts or null;
// the result set never hands out a pending text.
using FieldValue = std::variant<std::monostate, double, DayNumber, TimeOfDay, QByteArray>;

inline bool isNull(const FieldValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

DayNumber dayNumberFromDate(QDate date);
// Conversions from and to the Julian Day count (QDate's, and the database
// binding's).
DayNumber dayNumberFromJulianDay(qint64 julianDay);
qint64 julianDay(DayNumber day);
QDate dateFromDayNumber(DayNumber day);
TimeOfDay timeOfDay(int hours, int minutes, int seconds, int milliseconds);

} // namespace qir::rs
