#pragma once

#include "data/fb/Column.h"
#include "resultset/ResultProvider.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qir {

namespace fb {
class Attachment;
class PreparedStatement;
class Transaction;
} // namespace fb

// Reads the text blobs of many rows of one table in few round trips: the
// rows are found by their one-column key, a block of keys per statement
// run, and every text short enough to fit a VARCHAR travels inside the row
// message, many rows per fetch; only longer texts are read through the blob
// interface.
//
// A fetched row must still hold the values the result set has for it (the
// rule of the one-row read, which finds the row by all its values): text
// compares as the server compares it (trailing blanks do not count), a time
// to the millisecond the result set keeps. A row that is gone or changed is
// not delivered; its one-row read then gives the error.
class BlobBatchReader {
public:
    // Texts up to this many bytes travel in the row message.
    static constexpr int kInlineBytes = 4096;
    // Keys per statement run.
    static constexpr int kKeysPerRun = 256;

    // `columns` are the result set's columns in order, `keyColumn` the index
    // of the table's one-column primary key among them.
    BlobBatchReader(fb::Attachment& connection, const std::vector<fb::Column>& columns,
                    const QString& table, int keyColumn);
    ~BlobBatchReader();
    BlobBatchReader(const BlobBatchReader&) = delete;
    BlobBatchReader& operator=(const BlobBatchReader&) = delete;

    // One entry per row of `rows` (the values of every column, null in place
    // of the blobs): the row's texts in blob column order, or nullopt.
    std::vector<std::optional<rs::ResultProvider::RowBlobs>>
    read(fb::Transaction& transaction, const std::vector<std::vector<rs::FieldValue>>& rows);

private:
    void readRun(fb::Transaction& transaction, const std::vector<std::vector<rs::FieldValue>>& rows,
                 std::size_t begin, std::size_t end,
                 std::vector<std::optional<rs::ResultProvider::RowBlobs>>& out);

    std::vector<fb::Column> columns_;
    int keyColumn_;
    // Where column c's value is in the statement's result; for a blob, its
    // VARCHAR form, followed by its blob id.
    std::vector<int> resultIndex_;
    std::unique_ptr<fb::PreparedStatement> statement_;
};

// Whether the values of one column are equal as the server's "=" finds them:
// null only to null, texts without regard to trailing blanks.
bool sameColumnValue(const rs::FieldValue& a, const rs::FieldValue& b);

// Sets parameter `index` to a value that is not null.
void bindFieldValue(fb::PreparedStatement& statement, int index, const rs::FieldValue& value);

} // namespace qir
