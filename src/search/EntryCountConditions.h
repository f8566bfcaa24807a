#pragma once

#include <QString>
#include <optional>

// A search on dates and times alone counted from the entry counts the log
// database may keep (index/EntryCounts.h: tables of DATA, the minute of the
// day MINUTE_OF_DAY, LATE, 1 when the time lies past the minute's 59th
// second, and N) instead of from the entries.
namespace qir::search {

struct EntryCountConditions {
    // The where-clause conditions over the counts, joined with " AND ".
    QString where;
    // Whether the times are whole hours (from hh:00, up to hh:59), which the
    // hour rows answer as well as the minute rows.
    bool wholeHours = true;
};

// The conditions that select from the counts exactly the entries
// `statement` (of the search's shape) selects; none when it has a
// condition on anything else, or a time that the counts cannot tell apart.
std::optional<EntryCountConditions> entryCountConditions(const QString& statement);

} // namespace qir::search
