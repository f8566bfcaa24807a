#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qir::fb {
class Attachment;
class Cursor;
class Transaction;
} // namespace qir::fb

namespace qir::index {

// The log's entries written (added or changed) by transactions numbered
// `horizon` or later. Finding them reads the record version of every entry,
// and nothing else: a condition or column naming any field of the log makes
// the server unpack each record, which nearly doubles the time of that scan.
// The entries are then read by their record keys, which stay valid while
// the transaction that found them lasts.
class EntriesWrittenSince {
public:
    EntriesWrittenSince(fb::Attachment& log, qint64 horizon);
    ~EntriesWrittenSince();
    EntriesWrittenSince(const EntriesWrittenSince&) = delete;
    EntriesWrittenSince& operator=(const EntriesWrittenSince&) = delete;

    std::size_t size() const { return keys_.size(); }

    // Selects `columns` (a column list of LOG) of every entry found, a block
    // at a time, and calls `row` with the cursor on each row. An entry
    // deleted since it was found is left out.
    void read(const QString& columns, const std::function<void(fb::Cursor&)>& row);

private:
    fb::Attachment& log_;
    std::unique_ptr<fb::Transaction> transaction_;
    std::vector<QByteArray> keys_;
};

} // namespace qir::index
