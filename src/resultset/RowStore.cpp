/*
 * Stores loaded rows column by column: each column has a null flag per row plus one typed vector
 * for its kind, and text columns keep all their bytes in one buffer with an end offset per row.
 * Rows are built by appending exactly one value to every non-blob column and then calling
 * endRow(), which gives each text blob column a pending slot; finishLoading() trims the spare
 * capacity afterwards. A blob slot is pending, null, or kFirstLoadedBlob plus an index into
 * loadedBlobs_, and storeBlob() moves it out of pending once. Readers check the column's kind and
 * throw logic_error on a mismatch.
 */
#include "resultset/RowStore.h"

#include <stdexcept>

namespace qir::rs {

RowStore::RowStore(std::vector<FieldDescription> fields) : fields_(std::move(fields)) {
    // Columns are created to match the field descriptions one to one, so column numbers index
    // both.
    columns_.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        columns_[i].kind = fields_[i].kind;
}

void RowStore::reserve(qsizetype rows) {
    for (Column& c : columns_) {
        c.nulls.reserve(rows);
        switch (c.kind) {
        case FieldKind::Double:
            c.doubles.reserve(rows);
            break;
        case FieldKind::Date:
            c.days.reserve(rows);
            break;
        case FieldKind::Time:
            c.times.reserve(rows);
            break;
        case FieldKind::Text:
            c.textEnds.reserve(rows);
            break;
        case FieldKind::TextBlob:
            c.blobSlots.reserve(rows);
            break;
        }
    }
}

RowStore::Column& RowStore::appendable(int column, FieldKind kind) {
    Column& c = columns_.at(column);
    if (c.kind != kind)
        throw std::logic_error("RowStore: value of the wrong kind for column");
    // A column that already has a value for the row being built has been appended twice.
    if (c.size() != rowCount_)
        throw std::logic_error("RowStore: column appended twice in one row");
    return c;
}

const RowStore::Column& RowStore::readable(int column, FieldKind kind) const {
    const Column& c = columns_.at(column);
    if (c.kind != kind)
        throw std::logic_error("RowStore: column read as the wrong kind");
    return c;
}

void RowStore::appendNull(int column) {
    Column& c = columns_.at(column);
    // Blob columns are filled by endRow() and storeBlob(), never while loading, so a null for one
    // is refused.
    if (c.kind == FieldKind::TextBlob)
        throw std::logic_error("RowStore: text blobs are not loaded with the rows");
    Column& a = appendable(column, c.kind);
    a.nulls.push_back(true);
    switch (a.kind) {
    case FieldKind::Double:
        a.doubles.push_back(0);
        break;
    case FieldKind::Date:
        a.days.push_back(0);
        break;
    case FieldKind::Time:
        a.times.push_back(0);
        break;
    case FieldKind::Text:
        // A null text repeats the current end offset, giving a zero-length entry that keeps the
        // offsets aligned with the rows.
        a.textEnds.push_back(static_cast<qsizetype>(a.textBytes.size()));
        break;
    case FieldKind::TextBlob:
        break;
    }
}

void RowStore::appendDouble(int column, double value) {
    Column& c = appendable(column, FieldKind::Double);
    c.nulls.push_back(false);
    c.doubles.push_back(value);
}

void RowStore::appendDate(int column, DayNumber value) {
    Column& c = appendable(column, FieldKind::Date);
    c.nulls.push_back(false);
    c.days.push_back(value.days);
}

void RowStore::appendTime(int column, TimeOfDay value) {
    Column& c = appendable(column, FieldKind::Time);
    c.nulls.push_back(false);
    c.times.push_back(value.ms);
}

void RowStore::appendText(int column, QByteArrayView bytes) {
    Column& c = appendable(column, FieldKind::Text);
    c.nulls.push_back(false);
    c.textBytes.insert(c.textBytes.end(), bytes.begin(), bytes.end());
    // Example: texts "ab", "", "xyz" give textBytes "abxyz" and textEnds [2, 2, 5].
    c.textEnds.push_back(static_cast<qsizetype>(c.textBytes.size()));
}

void RowStore::endRow() {
    for (Column& c : columns_) {
        if (c.kind == FieldKind::TextBlob) {
            // Every row starts with its blobs pending, and pendingBlobs_ counts them for
            // anyBlobPending().
            c.blobSlots.push_back(kBlobPending);
            ++pendingBlobs_;
        } else if (c.size() != rowCount_ + 1) {
            throw std::logic_error("RowStore: row ended with a column missing");
        }
    }
    ++rowCount_;
}

void RowStore::finishLoading() {
    for (Column& c : columns_) {
        c.nulls.shrink_to_fit();
        c.doubles.shrink_to_fit();
        c.days.shrink_to_fit();
        c.times.shrink_to_fit();
        c.textBytes.shrink_to_fit();
        c.textEnds.shrink_to_fit();
        c.blobSlots.shrink_to_fit();
    }
}

bool RowStore::isNull(qsizetype row, int column) const {
    const Column& c = columns_.at(column);
    if (c.kind == FieldKind::TextBlob)
        return c.blobSlots[row] == kBlobNull;
    // A blob's nullness lives in its slot; a pending slot is not null.
    return c.nulls[row];
}

double RowStore::doubleAt(qsizetype row, int column) const {
    return readable(column, FieldKind::Double).doubles[row];
}

DayNumber RowStore::dateAt(qsizetype row, int column) const {
    return DayNumber{readable(column, FieldKind::Date).days[row]};
}

TimeOfDay RowStore::timeAt(qsizetype row, int column) const {
    return TimeOfDay{readable(column, FieldKind::Time).times[row]};
}

QByteArrayView RowStore::textAt(qsizetype row, int column) const {
    const Column& c = columns_.at(column);
    if (c.kind == FieldKind::TextBlob) {
        // A pending text has no bytes yet, so reading it throws rather than returning empty.
        const std::uint32_t slot = c.blobSlots[row];
        if (slot == kBlobPending)
            throw std::logic_error("RowStore: pending text read");
        return slot == kBlobNull ? QByteArrayView()
                                 : QByteArrayView(loadedBlobs_[slot - kFirstLoadedBlob]);
    }
    readable(column, FieldKind::Text);
    // Row 0 starts at 0, every other row at the previous row's end: with textEnds [2, 2, 5], row 2
    // spans bytes 2 .. 5, "xyz".
    const qsizetype begin = row == 0 ? 0 : c.textEnds[row - 1];
    return QByteArrayView(c.textBytes.data() + begin, c.textEnds[row] - begin);
}

FieldValue RowStore::value(qsizetype row, int column) const {
    if (isNull(row, column))
        return std::monostate{};
    switch (columns_.at(column).kind) {
    case FieldKind::Double:
        return doubleAt(row, column);
    case FieldKind::Date:
        return dateAt(row, column);
    case FieldKind::Time:
        return timeAt(row, column);
    case FieldKind::Text:
    case FieldKind::TextBlob:
        return textAt(row, column).toByteArray();
    }
    // Reached only for a kind the switch does not list.
    return std::monostate{};
}

std::vector<FieldValue> RowStore::valuesWithoutBlobs(qsizetype row) const {
    // Blob positions keep a default FieldValue, so the vector still has one entry per column, as
    // the provider receives it.
    std::vector<FieldValue> values(columns_.size());
    for (int i = 0; i < fieldCount(); ++i) {
        if (columns_[i].kind != FieldKind::TextBlob)
            values[i] = value(row, i);
    }
    return values;
}

BlobState RowStore::blobState(qsizetype row, int column) const {
    const std::uint32_t slot = readable(column, FieldKind::TextBlob).blobSlots[row];
    if (slot == kBlobPending)
        return BlobState::Pending;
    return slot == kBlobNull ? BlobState::Null : BlobState::Loaded;
}

void RowStore::storeBlob(qsizetype row, int column, const std::optional<QByteArray>& text) {
    Column& c = columns_.at(column);
    if (c.kind != FieldKind::TextBlob)
        throw std::logic_error("RowStore: blob stored into a column that is not a blob");
    std::uint32_t& slot = c.blobSlots[row];
    // Loaded and null slots are left alone, so a second fetch of the same row never replaces or
    // duplicates text.
    if (slot != kBlobPending)
        return; // a fetched text is kept for the life of the open set
    // An empty text is stored as null and takes no space in loadedBlobs_.
    if (!text || text->isEmpty()) {
        slot = kBlobNull;
    } else {
        loadedBlobs_.push_back(*text);
        slot = kFirstLoadedBlob + static_cast<std::uint32_t>(loadedBlobs_.size() - 1);
    }
    // Reached only when a pending slot changed, so the count falls once per blob.
    --pendingBlobs_;
}

qsizetype RowStore::heapBytes() const {
    qsizetype bytes = 0;
    for (const Column& c : columns_) {
        // Counts capacity rather than size, so before finishLoading() it includes reserved but
        // unused space; null flags count as one eighth of a byte each.
        bytes += static_cast<qsizetype>(c.nulls.capacity() / 8);
        bytes += static_cast<qsizetype>(c.doubles.capacity() * sizeof(double));
        bytes += static_cast<qsizetype>(c.days.capacity() * sizeof(std::int32_t));
        bytes += static_cast<qsizetype>(c.times.capacity() * sizeof(std::uint32_t));
        bytes += static_cast<qsizetype>(c.textBytes.capacity());
        bytes += static_cast<qsizetype>(c.textEnds.capacity() * sizeof(qsizetype));
        bytes += static_cast<qsizetype>(c.blobSlots.capacity() * sizeof(std::uint32_t));
    }
    bytes += static_cast<qsizetype>(loadedBlobs_.capacity() * sizeof(QByteArray));
    for (const QByteArray& b : loadedBlobs_)
        bytes += b.capacity();
    return bytes;
}

} // namespace qir::rs
