/*
 * Keeps one query's rows in memory and serves them in two orders of load indexes: the default
 * order, built from the packet's DEFAULT_ORDER property, and the presented order, which follows
 * the sort fields and drives navigation and record numbers. open() or openWith() hands a packet to
 * install(), which builds both orders before the set becomes active and DataLinks hear Opened;
 * close() drops everything and hears Closed. Text blobs start pending and are fetched from the
 * provider one row at a time, in batches by loadTexts(), or without being kept by the "unkept"
 * readers. Every change of state is announced to the attached links through notify().
 */
#include "resultset/ResultSet.h"

#include "resultset/DataLink.h"
#include "resultset/ResultSetError.h"
#include "resultset/SortKeys.h"
#include "resultset/SortProcedure.h"
#include "resultset/TextCollation.h"

#include <algorithm>
#include <numeric>

namespace qir::rs {
namespace {

// Column numbers (from 1) of a property value such as "1" or "1 3".
std::vector<int> columnNumbers(const QByteArray& list) {
    std::vector<int> numbers;
    // Splits on single spaces and skips any part that is not a number: "1 3" gives {1, 3}, "1 x 3"
    // also gives {1, 3}, and a doubled space yields an empty part that is dropped.
    for (const QByteArray& part : list.split(' ')) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (ok)
            numbers.push_back(n);
    }
    return numbers;
}

// One key of a multi-key order: the sort key of every row, in row order.
struct KeyColumn {
    // Indexed by load index, not by position in an order, so the comparator can look up any row
    // directly.
    std::vector<std::uint64_t> keys;
    bool descending = false;
};

// Row `a` before row `b`: the first key that tells them apart decides, in
// its own direction. Refers to `columns`, which must outlive it (the sort
// algorithms copy their comparator).
auto multiKeyLess(const std::vector<KeyColumn>& columns) {
    // Example with keys {ascending, descending}: rows with first keys 5 and 5 and second keys 2
    // and 7 are tied on the first, so the descending second key puts the row with 7 first.
    return [&columns](std::uint32_t a, std::uint32_t b) {
        for (const KeyColumn& c : columns) {
            const std::uint64_t ka = c.keys[a];
            const std::uint64_t kb = c.keys[b];
            if (ka != kb)
                return c.descending ? kb < ka : ka < kb;
        }
        // Rows tied under every key compare equal, which is what lets stable_sort keep them in
        // their incoming order.
        return false;
    };
}

} // namespace

ResultSet::ResultSet(QString name)
    : name_(std::move(name)), collation_(std::make_unique<TextCollation>()) {}

ResultSet::~ResultSet() {
    // Iterates a copy because a link told of destruction may detach itself from links_.
    for (DataLink* link : std::vector<DataLink*>(links_))
        link->resultSetDestroyed();
}

void ResultSet::attachLink(DataLink* link) {
    links_.push_back(link);
}

void ResultSet::detachLink(DataLink* link) {
    // Removes every entry for the link, so a link attached twice is detached fully.
    std::erase(links_, link);
}

void ResultSet::notify(Event event) {
    // A copy: an observer may attach or detach links while being told.
    for (DataLink* link : std::vector<DataLink*>(links_)) {
        switch (event) {
        case Event::Opened:
            link->resultSetOpened();
            break;
        case Event::Closed:
            link->resultSetClosed();
            break;
        case Event::Sorted:
            link->resultSetSorted();
            break;
        case Event::Moved:
            link->currentRowMoved();
            break;
        }
    }
}

void ResultSet::open() {
    if (active_)
        return;
    // Checked before the provider is asked anything, so a set without a provider stays closed and
    // untouched.
    if (!provider_)
        throw DataSetError(QStringLiteral("%1: Missing data provider or data packet.").arg(name_));
    ResultPacket packet;
    try {
        // If the provider fails, it is released before the error goes on, and the set was never
        // made active.
        provider_->provide(packet);
    } catch (...) {
        provider_->release();
        throw;
    }
    install(std::move(packet));
}

void ResultSet::loadAside(ResultPacket& packet, LoadControl& control) const {
    if (!provider_)
        throw DataSetError(QStringLiteral("%1: Missing data provider or data packet.").arg(name_));
    // Only reads provider_ and name_, which is why it may run off the set's thread while the set
    // is left alone.
    provider_->provideAside(packet, control);
}

void ResultSet::openWith(ResultPacket packet) {
    // Old rows go and links hear Closed before install(), so they never see the new rows while
    // still holding the old state; the provider is not released here.
    if (active_) {
        // As close() does, except that the provider already holds what the
        // new rows need.
        forgetRows();
        notify(Event::Closed);
    }
    install(std::move(packet));
}

void ResultSet::install(ResultPacket packet) {
    packet_ = std::move(packet);
    try {
        // Both orders are built before active_ is set; a stored sort field that is not a column,
        // or a blob column, makes orderedBy() throw here.
        buildDefaultOrder();
        presented_ = orderedBy(sortFields_);
    } catch (...) {
        // Undoes the half-installed packet so the set stays closed and empty, then releases the
        // provider as a failed open() does.
        packet_ = ResultPacket();
        default_.clear();
        presented_.clear();
        if (provider_)
            provider_->release();
        throw;
    }
    active_ = true;
    // The first presented row is current with bof set; eof is set as well only when there are no
    // rows.
    current_ = 0;
    bof_ = true;
    eof_ = presented_.empty();
    notify(Event::Opened);
}

void ResultSet::close() {
    if (!active_)
        return;
    // Rows are dropped before the provider is released and before links hear Closed, so observers
    // see a set that is already empty.
    forgetRows();
    if (provider_)
        provider_->release();
    notify(Event::Closed);
}

void ResultSet::forgetRows() {
    active_ = false;
    packet_ = ResultPacket();
    default_ = {};
    presented_ = {};
    current_ = 0;
    bof_ = eof_ = true;
}

void ResultSet::buildDefaultOrder() {
    // Starts from load order 0 .. n-1; it stays that way when no usable DEFAULT_ORDER column is
    // named.
    const qsizetype n = packet_.rows.rowCount();
    default_.resize(static_cast<std::size_t>(n));
    std::iota(default_.begin(), default_.end(), 0u);

    std::vector<KeyColumn> keys;
    for (const TableProperty& p : packet_.properties) {
        if (p.name != "DEFAULT_ORDER")
            continue;
        // Column numbers count from 1; numbers outside 1 .. fieldCount and blob columns are
        // skipped, and keys of several DEFAULT_ORDER properties add up in the order they appear.
        // All of these keys sort ascending.
        for (const int number : columnNumbers(p.value)) {
            if (number >= 1 && number <= packet_.rows.fieldCount() &&
                !packet_.rows.fields()[number - 1].isBlob())
                keys.push_back({sortKeys(packet_.rows, number - 1, *collation_)});
        }
    }
    if (keys.empty())
        return;
    // `less` refers to `keys`, which lives until the end of this method and so outlives both
    // algorithm calls.
    const auto less = multiKeyLess(keys);
    // The statement's ORDER BY already delivers this order; only a provider
    // that does not gets its rows reordered (stably).
    if (!std::is_sorted(default_.begin(), default_.end(), less))
        std::stable_sort(default_.begin(), default_.end(), less);
}

std::vector<std::uint32_t> ResultSet::orderedBy(const SortFields& sortFields) const {
    std::vector<int> columns;
    // Every name is checked before any sorting starts, so one bad name throws and nothing is
    // computed.
    for (const SortField& f : sortFields)
        columns.push_back(checkedSortColumn(f.name));
    if (columns.empty())
        return default_;
    // One ascending key uses sortByProcedure on (key, load index) items taken in default order;
    // every other list goes through the multi-key stable sort below.
    if (columns.size() == 1 && !sortFields.front().descending) {
        const std::vector<std::uint64_t> keys =
            sortKeys(packet_.rows, columns.front(), *collation_);
        std::vector<SortItem> items(default_.size());
        for (std::size_t i = 0; i < default_.size(); ++i)
            items[i] = SortItem{keys[default_[i]], default_[i]};
        sortByProcedure(items, keyLess);
        std::vector<std::uint32_t> order(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            order[i] = items[i].row;
        return order;
    }
    // Several keys: a stable sort from the default order, so rows equal
    // under every key keep ascending ID.
    std::vector<KeyColumn> keys;
    for (std::size_t k = 0; k < columns.size(); ++k)
        keys.push_back({sortKeys(packet_.rows, columns[k], *collation_), sortFields[k].descending});
    // Starting from the default order rather than load order is what makes ties fall back to it.
    std::vector<std::uint32_t> order = default_;
    std::stable_sort(order.begin(), order.end(), multiKeyLess(keys));
    return order;
}

int ResultSet::fieldIndex(const QString& fieldName) const {
    const auto& f = fields();
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int ResultSet::fieldByName(const QString& fieldName) const {
    const int index = fieldIndex(fieldName);
    if (index < 0)
        throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(name_, fieldName));
    return index;
}

int ResultSet::checkedSortColumn(const QString& fieldName) const {
    const int column = fieldByName(fieldName);
    if (fields()[column].isBlob())
        throw DataSetError(QStringLiteral("Invalid field type."));
    return column;
}

void ResultSet::setIndexFieldNames(const QString& fieldName) {
    setSortFields(fieldName.isEmpty() ? SortFields{} : SortFields{SortField{fieldName, false}});
}

void ResultSet::setSortFields(SortFields fields) {
    // A single ascending key reads as its bare name ("USUARIO"); anything else, including one
    // descending key, goes through sortFieldsText.
    const QString text = fields.size() == 1 && !fields.front().descending ? fields.front().name
                                                                          : sortFieldsText(fields);
    if (!active_) {
        // While closed the fields are stored unchecked; a bad name then surfaces as an error from
        // the next open().
        sortFields_ = std::move(fields);
        indexFieldNames_ = text;
        return;
    }
    // Setting the fields already in force neither re-sorts nor notifies.
    if (fields == sortFields_)
        return;
    // Checked before anything changes, so that a refused name leaves the
    // names and the order in force (a stored bad name would make every later
    // open fail).
    std::vector<std::uint32_t> order = orderedBy(fields);
    const bool hadRow = !presented_.empty();
    // Remembers the load index of the current row, not its position, because positions change with
    // the order.
    const std::uint32_t currentRow = hadRow ? presented_[current_] : 0;
    presented_ = std::move(order);
    sortFields_ = std::move(fields);
    indexFieldNames_ = text;
    if (hadRow)
        current_ = static_cast<int>(std::find(presented_.begin(), presented_.end(), currentRow) -
                                    presented_.begin());
    notify(Event::Sorted);
}

void ResultSet::moveTo(int position) {
    // Links hear Moved only when the position really changes.
    const bool moved = position != current_;
    current_ = position;
    if (moved)
        notify(Event::Moved);
}

void ResultSet::first() {
    if (presented_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    // first() sets bof even though a row is current; last() likewise sets eof.
    bof_ = true;
    eof_ = false;
    moveTo(0);
}

void ResultSet::last() {
    if (presented_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    bof_ = false;
    eof_ = true;
    moveTo(static_cast<int>(presented_.size()) - 1);
}

void ResultSet::next() {
    if (presented_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    if (eof_)
        return;
    bof_ = false;
    // At the last row next() sets eof without moving, so the row stays current and no Moved is
    // sent.
    if (current_ + 1 >= static_cast<int>(presented_.size())) {
        eof_ = true;
        return;
    }
    moveTo(current_ + 1);
}

void ResultSet::prior() {
    if (presented_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    if (bof_)
        return;
    eof_ = false;
    // At the first row prior() sets bof without moving.
    if (current_ == 0) {
        bof_ = true;
        return;
    }
    moveTo(current_ - 1);
}

void ResultSet::setRecNo(int recNo) {
    if (presented_.empty())
        return;
    bof_ = eof_ = false;
    // Example with 5 rows: recNo 9 becomes position 4, and recNo 0 or below becomes position 0.
    moveTo(std::clamp(recNo, 1, static_cast<int>(presented_.size())) - 1);
}

qsizetype ResultSet::loadIndexAt(int recNo) const {
    // A closed set has no valid record numbers, even though presented_ is cleared there anyway.
    if (!active_ || recNo < 1 || recNo > static_cast<int>(presented_.size()))
        throw std::out_of_range("ResultSet: record number out of range");
    return presented_[recNo - 1];
}

FieldValue ResultSet::valueOfLoadRow(qsizetype row, int column) {
    // Only a blob column with a pending slot makes a round trip; loaded and null blobs, and every
    // other kind, read straight from the store.
    if (fields().at(column).isBlob() && packet_.rows.blobState(row, column) == BlobState::Pending) {
        const std::vector<std::optional<QByteArray>> blobs =
            provider_->fetchBlobs(packet_.rows.valuesWithoutBlobs(row));
        std::size_t next = 0;
        for (int c = 0; c < packet_.rows.fieldCount(); ++c) {
            if (fields()[c].isBlob() && next < blobs.size())
                packet_.rows.storeBlob(row, c, blobs[next++]);
        }
        // A nullopt entry stores a null, so the column can stay pending only when the answer had
        // fewer entries than blob columns.
        if (packet_.rows.blobState(row, column) == BlobState::Pending)
            throw Error(QStringLiteral("Record not found or changed by another user"));
    }
    return packet_.rows.value(row, column);
}

FieldValue ResultSet::fieldValue(const QString& fieldName) {
    return fieldValue(fieldByName(fieldName));
}

FieldValue ResultSet::fieldValue(int column) {
    if (recNo() == 0)
        return std::monostate{};
    return valueOfLoadRow(presented_[current_], column);
}

FieldValue ResultSet::value(int recNo, int column) {
    return valueOfLoadRow(loadIndexAt(recNo), column);
}

void ResultSet::loadTexts(int firstRecNo, int lastRecNo) {
    // pending count of the whole store lets a set whose texts are all in hand return at once.
    if (!active_ || presented_.empty() || !packet_.rows.anyBlobPending())
        return;
    const int first = std::max(firstRecNo, 1);
    const int last = std::min(lastRecNo, static_cast<int>(presented_.size()));
    std::vector<int> blobColumns;
    for (int c = 0; c < fieldCount(); ++c) {
        if (fields()[c].isBlob())
            blobColumns.push_back(c);
    }
    // Rows go to the provider in blocks, so that a long range costs no more
    // memory for the rows' key values than one block, and the texts of a
    // block are stored before the next is asked for.
    constexpr int kBlockRows = 1024;
    std::vector<qsizetype> loadRows;
    std::vector<std::vector<FieldValue>> values;
    // Hands one block of row values to the provider and stores each answer under its row; a
    // nullopt answer leaves that row pending, to fail later when read alone.
    const auto fetchBlock = [&] {
        const std::vector<std::optional<ResultProvider::RowBlobs>> blobs =
            provider_->fetchBlobsOfRows(values);
        for (std::size_t i = 0; i < loadRows.size() && i < blobs.size(); ++i) {
            if (!blobs[i])
                continue;
            std::size_t next = 0;
            for (const int c : blobColumns) {
                if (next < blobs[i]->size())
                    packet_.rows.storeBlob(loadRows[i], c, (*blobs[i])[next++]);
            }
        }
        loadRows.clear();
        values.clear();
    };
    // Rows whose every blob is already held are skipped, so blocks carry pending rows only; if the
    // clamped range is empty the loop does not run.
    for (int recNo = first; recNo <= last; ++recNo) {
        const qsizetype row = presented_[recNo - 1];
        const bool pending = std::any_of(blobColumns.begin(), blobColumns.end(), [&](int c) {
            return packet_.rows.blobState(row, c) == BlobState::Pending;
        });
        if (!pending)
            continue;
        loadRows.push_back(row);
        values.push_back(packet_.rows.valuesWithoutBlobs(row));
        // Example: 2500 pending rows in range are fetched as blocks of 1024, 1024 and finally 452
        // by the call after the loop.
        if (static_cast<int>(loadRows.size()) == kBlockRows)
            fetchBlock();
    }
    if (!loadRows.empty())
        fetchBlock();
}

FieldValue ResultSet::valueUnkept(int recNo, int column) {
    const qsizetype row = loadIndexAt(recNo);
    // Anything not pending reads from the store, so a text already kept is returned without a
    // round trip.
    if (!fields().at(column).isBlob() || packet_.rows.blobState(row, column) != BlobState::Pending)
        return packet_.rows.value(row, column);
    const std::vector<std::optional<QByteArray>> blobs =
        provider_->fetchBlobs(packet_.rows.valuesWithoutBlobs(row));
    std::size_t next = 0;
    // The answer lists only blob columns, so the index is the number of blob columns before
    // `column`: with kinds [Text, Blob, Double, Blob], column 3 reads entry 1.
    for (int c = 0; c < column; ++c) {
        if (fields()[c].isBlob())
            ++next;
    }
    if (next >= blobs.size())
        throw Error(QStringLiteral("Record not found or changed by another user"));
    // A missing or empty text reads as null, the same rule storeBlob() applies when it keeps one.
    if (!blobs[next] || blobs[next]->isEmpty())
        return std::monostate{};
    return *blobs[next];
}

std::vector<std::optional<FieldValue>> ResultSet::valuesUnkept(int firstRecNo, int lastRecNo,
                                                               int column) {
    const int first = std::max(firstRecNo, 1);
    const int last = std::min(lastRecNo, recordCount());
    std::vector<std::optional<FieldValue>> result;
    // Also the path for a closed set, since recordCount() is 0 and `last` drops below `first`.
    if (first > last)
        return result;
    result.reserve(static_cast<std::size_t>(last - first + 1));
    const bool blob = fields().at(column).isBlob();
    std::vector<std::size_t> pendingAt; // indexes into result
    std::vector<std::vector<FieldValue>> pendingRows;
    for (int recNo = first; recNo <= last; ++recNo) {
        const qsizetype row = loadIndexAt(recNo);
        // A pending row gets a nullopt placeholder and its place is remembered, so the answer of
        // the one batch can be written back in order.
        if (blob && packet_.rows.blobState(row, column) == BlobState::Pending) {
            pendingAt.push_back(result.size());
            pendingRows.push_back(packet_.rows.valuesWithoutBlobs(row));
            result.emplace_back(std::nullopt);
        } else {
            result.emplace_back(packet_.rows.value(row, column));
        }
    }
    if (pendingRows.empty())
        return result;
    std::size_t blobNumber = 0; // the column's place among the blob columns
    for (int c = 0; c < column; ++c) {
        if (fields()[c].isBlob())
            ++blobNumber;
    }
    const std::vector<std::optional<ResultProvider::RowBlobs>> blobs =
        provider_->fetchBlobsOfRows(pendingRows);
    for (std::size_t i = 0; i < pendingAt.size() && i < blobs.size(); ++i) {
        // A row the provider did not answer, or answered without this column, keeps its nullopt.
        if (!blobs[i] || blobNumber >= blobs[i]->size())
            continue;
        const std::optional<QByteArray>& text = (*blobs[i])[blobNumber];
        if (!text || text->isEmpty())
            result[pendingAt[i]] = FieldValue(std::monostate{});
        else
            result[pendingAt[i]] = FieldValue(*text);
    }
    return result;
}

bool ResultSet::isPending(int recNo, int column) const {
    // The blob test comes first, so for any other column the record number is not range-checked
    // and the answer is false.
    return fields().at(column).isBlob() &&
           packet_.rows.blobState(loadIndexAt(recNo), column) == BlobState::Pending;
}

// The message carries the set's name in front, like every DataSetError the set raises itself.
void ResultSet::throwReadOnly() const {
    throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_));
}

void ResultSet::edit() {
    throwReadOnly();
}
void ResultSet::insert() {
    throwReadOnly();
}
void ResultSet::append() {
    throwReadOnly();
}
void ResultSet::deleteRecord() {
    throwReadOnly();
}
void ResultSet::setFieldValue(const QString&, const FieldValue&) {
    throwReadOnly();
}

} // namespace qir::rs
