#pragma once

namespace qir::fb {
class Attachment;
class Transaction;
} // namespace qir::fb

namespace qir::index {

// The entry counts: an optional trigger on the log with tables of its own,
// installed by the log database's administrator, which keep how many
// entries the log holds per date and minute of the day and per date and
// hour, so that a timeline of dates and times alone is summed from a few
// rows per day instead of counted from every entry. Without them nothing is
// lost: the timeline counts the entries, as it always did.
//
// The trigger only ever adds rows (+1 for an entry inserted or moved to a
// date and time, -1 for one deleted or moved away), so the suite's writers
// never wait on each other for a count; each run of the index job folds
// them into the minute's and the hour's rows (foldEntryCounts). An insert
// costs one more row.
//
// Every table has the columns DATA, MINUTE_OF_DAY (hour * 60 + minute of
// HORA), LATE (1 for the times past the minute's 59th second, 12:00:59.5,
// which an end time excludes) and N, NULL where the entry's date or time is:
// - QIRLOG_COUNT_CHANGES: the rows the trigger added since the last fold;
// - QIRLOG_MINUTE_COUNTS: one row per date, minute and lateness;
// - QIRLOG_HOUR_COUNTS: one row per date and hour, kept at the hour's last
//   minute (MINUTE_OF_DAY hour * 60 + 59, LATE of that minute), so that the
//   same conditions count it right for a range of whole hours;
// - QIRLOG_COUNT_RECORD (SINCE): one row, once the counts hold every entry:
//   the transaction that counted them;
// - trigger QIRLOG_LOG_COUNTED, AFTER INSERT OR UPDATE OR DELETE on LOG;
// - procedure QIRLOG_FOLD_COUNTS, which every account may run: it only
//   moves the changes its transaction sees into the other tables.
//
// Every account reads the tables; only the trigger and the procedure write
// them. Read them in a snapshot transaction (the fold moves rows).

// Whether the counts are complete and kept: both tables, the record's row
// and the active trigger. Read in `transaction`.
bool entryCountsKept(fb::Attachment& log, fb::Transaction& transaction);

// Installs the trigger, the tables and the procedure, then counts the
// entries already there. An account without the rights to alter LOG leaves
// the log as it was. Throws IndexError with the server's reason; also when
// the counts are installed already.
void installEntryCounts(fb::Attachment& log);

// Removes them in one transaction. Throws IndexError with the server's
// reason; also when there is nothing to remove.
void removeEntryCounts(fb::Attachment& log);

// Folds the rows into one per date, minute and lateness, in a snapshot
// transaction of its own. Throws IndexError with the server's reason (two
// folds at once: the later one gives way).
void foldEntryCounts(fb::Attachment& log);

} // namespace qir::index
