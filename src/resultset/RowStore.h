#pragma once

#include "resultset/FieldValue.h"

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace qir::rs {

// What a row holds in a text blob column.
enum class BlobState {
    Pending, // not fetched yet
    Null,    // fetched: the database held null or the empty text
    Loaded,  // fetched: a non-empty text is held
};

// The rows of one open result set, column by column, in load order. Rows are
// addressed by their load index 0 .. rowCount()-1.
//
// Held column-wise so that a row costs little more than its values: a double
// is 8 bytes, a date or time 4, a text its bytes plus an 8-byte end offset,
// a text blob 4 bytes until its text is loaded, and one bit per column for
// null. A million rows of the log's short columns fit in about a hundred
// megabytes.
class RowStore {
public:
    RowStore() = default;
    explicit RowStore(std::vector<FieldDescription> fields);

    const std::vector<FieldDescription>& fields() const { return fields_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    qsizetype rowCount() const { return rowCount_; }

    // Loading: for every row, exactly one append for each column that is not a
    // text blob (in any order), then endRow(), which marks the row's blobs
    // pending. Appending a value of the wrong kind or ending a row with a
    // column missing is a programming error (std::logic_error).
    void reserve(qsizetype rows);
    void appendNull(int column);
    void appendDouble(int column, double value);
    void appendDate(int column, DayNumber value);
    void appendTime(int column, TimeOfDay value);
    void appendText(int column, QByteArrayView bytes);
    void endRow();
    // Gives back the slack of the growth reserve once all rows are in.
    void finishLoading();

    // Reading. The column must be of the kind read; null values read as 0/empty.
    bool isNull(qsizetype row, int column) const;
    double doubleAt(qsizetype row, int column) const;
    DayNumber dateAt(qsizetype row, int column) const;
    TimeOfDay timeAt(qsizetype row, int column) const;
    QByteArrayView textAt(qsizetype row, int column) const;

    // The value of any column; a pending blob is a programming error here.
    FieldValue value(qsizetype row, int column) const;
    // The row's values with null in place of every text blob: what the provider
    // needs to find the row again.
    std::vector<FieldValue> valuesWithoutBlobs(qsizetype row) const;

    BlobState blobState(qsizetype row, int column) const;
    // Stores a fetched text: null and the empty text are both held as null.
    void storeBlob(qsizetype row, int column, const std::optional<QByteArray>& text);
    bool anyBlobPending() const { return pendingBlobs_ > 0; }

    // Bytes held on the heap for the rows (capacities, not sizes).
    qsizetype heapBytes() const;

private:
    static constexpr std::uint32_t kBlobPending = 0;
    static constexpr std::uint32_t kBlobNull = 1;
    static constexpr std::uint32_t kFirstLoadedBlob = 2;

    struct Column {
        FieldKind kind = FieldKind::Text;
        std::vector<bool> nulls;
        std::vector<double> doubles;
        std::vector<std::int32_t> days;
        std::vector<std::uint32_t> times;
        std::vector<char> textBytes;
        std::vector<qsizetype> textEnds; // end offset of each row's text in textBytes
        // kBlobPending, kBlobNull or kFirstLoadedBlob + index into loadedBlobs_.
        std::vector<std::uint32_t> blobSlots;
        qsizetype size() const { return static_cast<qsizetype>(nulls.size()); }
    };

    Column& appendable(int column, FieldKind kind);
    const Column& readable(int column, FieldKind kind) const;

    std::vector<FieldDescription> fields_;
    std::vector<Column> columns_;
    std::vector<QByteArray> loadedBlobs_;
    qsizetype rowCount_ = 0;
    qsizetype pendingBlobs_ = 0;
};

} // namespace qir::rs
