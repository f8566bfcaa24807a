#pragma once

#include <QString>
#include <optional>

namespace qir::fb {
class Attachment;
class Transaction;
} // namespace qir::fb

namespace qir::index {

// The change record: an optional trigger on the log with a small table of
// its own, installed by the log database's administrator, which notes the ID
// of every entry whose text an UPDATE changes, or that an INSERT numbered
// below the log's generator, and the transaction that wrote it. With it, a content search finds the
// entries changed since the index was brought up to date by reading that table, instead of the
// record version of every entry. Without it nothing is lost: the search reads them all, as it
// always did.
//
// The log's own inserts, numbered by its trigger, are not noted (new
// entries are found through the primary key above the index's ID floor):
// an insert pays the comparison with the generator, an update of a text one
// more row.
//
// - QIRLOG_CHANGES (ID, TX): an entry ID and the changing transaction;
// - QIRLOG_CHANGE_RECORD (SINCE): the number of the first transaction that
//   started after the trigger was in place; a change by a transaction from
//   that number on is recorded;
// - trigger QIRLOG_LOG_CHANGED, AFTER INSERT OR UPDATE on LOG.
//
// Every account reads both tables; only the trigger writes them.

// From which transaction on every change of a text is recorded; none when
// the change record is missing (or its trigger inactive). Read in
// `transaction`.
std::optional<qint64> changeRecordSince(fb::Attachment& log, fb::Transaction& transaction);

// Installs the change record in one transaction; an account without the
// rights to alter LOG leaves the log as it was. Throws IndexError with the
// server's reason; also when it is installed already.
void installChangeRecord(fb::Attachment& log);

// Removes the trigger and both tables in one transaction. Throws IndexError
// with the server's reason; also when there is nothing to remove.
void removeChangeRecord(fb::Attachment& log);

} // namespace qir::index
