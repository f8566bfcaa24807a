#include "resultset/FieldValue.h"

namespace qir::rs {
namespace {

// Julian day of 1 January 1 (proleptic Gregorian) minus one, so that day 1 is
// that date.
const qint64 kJulianDayBeforeYearOne = QDate(1, 1, 1).toJulianDay() - 1;

} // namespace

DayNumber dayNumberFromJulianDay(qint64 julianDay) {
    return DayNumber{static_cast<std::int32_t>(julianDay - kJulianDayBeforeYearOne)};
}

qint64 julianDay(DayNumber day) {
    return day.days + kJulianDayBeforeYearOne;
}

DayNumber dayNumberFromDate(QDate date) {
    return dayNumberFromJulianDay(date.toJulianDay());
}

QDate dateFromDayNumber(DayNumber day) {
    return QDate::fromJulianDay(julianDay(day));
}

TimeOfDay timeOfDay(int hours, int minutes, int seconds, int milliseconds) {
    return TimeOfDay{
        static_cast<std::uint32_t>(((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds)};
}

} // namespace qir::rs
