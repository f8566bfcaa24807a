#pragma once

#include <QDate>
#include <QTime>
#include <optional>

// Reading dates and times as the Brazilian regional settings do: dates
// day/month/year with "/" between, times hour[:minute[:second]] with ":".
namespace qir::search {

// Places a one- or two-digit year in the hundred years that begin 50 years
// before `currentYear`: in 2016, 16 gives 2016, 66 gives 1966, 65 gives 2065.
int windowedYear(int twoDigitYear, int currentYear);

// "d/m/y": blanks are allowed before each number and each separator and at
// the end; all three numbers are required; a year of one or two digits goes
// through windowedYear(), one of three or more is taken as written. The date
// must exist (year 1 to 9999). Nothing else is accepted.
std::optional<QDate> readDate(const QString& text, int currentYear);

// "h", "h:mm" or "h:mm:ss", with blanks allowed before each number and
// separator and at the end. Once a ":" is present the number after it is
// required. A morning or afternoon marker (AM/PM, any letter case) may stand
// before or after the time; with one, the hour must be 1 to 12. Hours 0-23,
// minutes and seconds 0-59.
std::optional<QTime> readTime(const QString& text);

} // namespace qir::search
