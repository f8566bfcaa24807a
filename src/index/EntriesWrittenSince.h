#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qir::fb {
class Attachment;
class Cursor;
class Transaction;
} // namespace qir::fb

namespace qir::index {

// The log's entries written (added or changed) by transactions numbered
// `horizon` or later.
//
// With an ID floor (IdFloor.h) and a change record that covers every
// transaction from the horizon on (ChangeRecord.h), the new entries are
// those above the floor in the primary key, the changed ones those the
// change record names: the cost follows what was written, not the log's
// size. Otherwise finding them reads the record version of every entry, and
// nothing else: a condition or column naming any field of the log makes the
// server unpack each record, which nearly doubles the time of that scan.
//
// The entries are then read by their record keys, which stay valid while
// the transaction that found them lasts.
class EntriesWrittenSince {
public:
    EntriesWrittenSince(fb::Attachment& log, qint64 horizon, std::optional<double> idFloor);
    ~EntriesWrittenSince();
    EntriesWrittenSince(const EntriesWrittenSince&) = delete;
    EntriesWrittenSince& operator=(const EntriesWrittenSince&) = delete;

    std::size_t size() const { return keys_.size(); }
    // Whether finding them read the record version of every entry.
    bool readEveryEntry() const { return readEveryEntry_; }
    // From which transaction on the log's change record notes every change
    // of a text (ChangeRecord.h); none without one.
    std::optional<qint64> changesRecordedSince() const { return recordedSince_; }

    // Selects `columns` (a column list of LOG) of every entry found, a block
    // at a time, and calls `row` with the cursor on each row. An entry
    // deleted since it was found is left out.
    void read(const QString& columns, const std::function<void(fb::Cursor&)>& row);

private:
    fb::Attachment& log_;
    std::unique_ptr<fb::Transaction> transaction_;
    std::vector<QByteArray> keys_;
    bool readEveryEntry_ = true;
    std::optional<qint64> recordedSince_;
};

} // namespace qir::index
