#pragma once

#include <QDate>
#include <QTime>

// How the binding hands out dates and times.
//
// A date is a day number on the Julian Day scale (the count QDate uses:
// 2000-01-01 is 2451545), so QDate converts without any offset. A time of day
// is milliseconds since midnight; the server keeps tenths of milliseconds,
// which are dropped.
namespace qir::fb {

// The server counts days from 1858-11-17 (Modified Julian Day 0).
inline constexpr qint32 kServerDateToJulianDay = 2400001;

inline QDate toQDate(qint32 dayNumber) {
    return QDate::fromJulianDay(dayNumber);
}
inline qint32 toDayNumber(QDate date) {
    return qint32(date.toJulianDay());
}
inline QTime toQTime(qint32 msecs) {
    return QTime::fromMSecsSinceStartOfDay(msecs);
}
inline qint32 toMsecs(QTime time) {
    return time.msecsSinceStartOfDay();
}

} // namespace qir::fb
