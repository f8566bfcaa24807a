#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The entries of every user around one moment: the statement of the
// viewer's "entries around this one" and of `qirlog-cli search --around`.
namespace qir::search {

inline constexpr int kDefaultAroundMinutes = 5;
// One day each way at most: the range then crosses at most two midnights.
inline constexpr int kMaxAroundMinutes = 24 * 60;

// The statement the search would run for a single entry's date and time.
QString entryMomentStatement(double id);

// "SELECT * FROM LOG WHERE <from date+time - minutes to date+time + minutes,
// both ends included> ORDER BY ID". A range across midnight selects the end
// of the first day, any whole day between and the start of the last.
QString aroundStatement(QDate date, QTime time, int minutes);

} // namespace qir::search
