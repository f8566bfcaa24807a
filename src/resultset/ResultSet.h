#pragma once

#include "resultset/FieldValue.h"
#include "resultset/ResultProvider.h"
#include "resultset/RowStore.h"
#include "resultset/SortField.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace qir::rs {

class DataLink;
class TextCollation;

// The read-only in-memory copy of a query's rows (the role of `cdsPesq`).
//
// Open asks the provider for every row at once; from then on navigation,
// record numbers and sorting work on memory only. Text blobs are the one
// exception: each row's text is fetched through the provider the first time
// it is read, and kept until the set closes.
//
// Two orders exist while open: the default order (ascending on the
// DEFAULT_ORDER columns, which is the load order for the search statement)
// and the presented order, which is the default order or, when a sort field
// is set (IndexFieldNames), the order on that field. Navigation and record
// numbers follow the presented order; the data packet uses the default order.
//
// Views follow the set through a DataLink (DataLink.h), never by polling.
//
// Errors are qir::Error; refusals of the set itself are DataSetError with the
// set's name in front ("cdsPesq: Cannot modify a read-only dataset").
// Not thread-safe: the user-interface thread owns it.
class ResultSet {
public:
    // `name` goes in front of the set's own error messages.
    explicit ResultSet(QString name);
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    const QString& name() const { return name_; }

    // The provider is not owned and must outlive every open of this set.
    void setProvider(ResultProvider* provider) { provider_ = provider; }
    ResultProvider* provider() const { return provider_; }

    // Loads every row through the provider and makes the first row of the
    // presented order current. Opening an open set does nothing. On failure
    // (the provider's error, or a stored sort field the rows do not have) the
    // set stays closed.
    void open();
    // Drops rows, table properties and fetched texts; keeps the sort field.
    void close();

    // A search that may be stopped, in two steps, so that the set shows its
    // rows until the new ones are complete. loadAside() loads the provider's
    // rows into `packet` (ResultProvider::provideAside()) and touches nothing
    // of the set: it may run on another thread while the set's own thread
    // leaves the set and its provider alone. It throws LoadCancelled when
    // `control` stopped it, or the provider's error. openWith() then puts
    // those rows in place of the set's, as close() and an open() that
    // loaded them would, and fails as open() does.
    void loadAside(ResultPacket& packet, LoadControl& control) const;
    void openWith(ResultPacket packet);
    bool isActive() const { return active_; }
    // True when there is no current row: open with no rows, or closed.
    bool isEmpty() const { return recordCount() == 0; }

    int recordCount() const { return active_ ? static_cast<int>(presented_.size()) : 0; }
    // Position of the current row in the presented order, from 1; 0 when there
    // is no current row.
    int recNo() const { return active_ && !presented_.empty() ? current_ + 1 : 0; }

    // Navigation in the presented order. A move the set cannot make leaves the
    // current row where it is and sets the flag of that end; on an empty or
    // closed set both flags stay set.
    void first();
    void prior();
    void next();
    void last();
    // Makes the row with record number `recNo` current, as a grid does when
    // the user picks a row; both flags are cleared. Out-of-range numbers are
    // clamped to the rows there are; nothing happens while empty or closed.
    void setRecNo(int recNo);
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }

    // The sort field: one column name, or empty for the default order. It may
    // be set while closed (it then applies at the next open) and survives
    // close. Setting the name in force does nothing. A name that is not a
    // column throws "<name>: Field 'X' not found", a text blob column
    // "Invalid field type."; the previous name and order then stay. The row
    // that was current stays current (its record number changes).
    // With several keys in force it reads as their text ("USUARIO,-DATA").
    const QString& indexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(const QString& fieldName);

    // The order as a list of keys; one ascending key is the sort field above
    // and sorts by the same procedure. Any other list sorts by every key in
    // turn (descending keys reversed, nulls lowest as ever) and leaves rows
    // equal under every key in the default order. Set, kept and refused like
    // the sort field.
    const SortFields& sortFields() const { return sortFields_; }
    void setSortFields(SortFields fields);

    // Columns of the open set (none while closed).
    const std::vector<FieldDescription>& fields() const { return packet_.rows.fields(); }
    int fieldCount() const { return packet_.rows.fieldCount(); }
    // Column number from 0, or -1. Names match exactly as the statement gave
    // them, regardless of ASCII letter case.
    int fieldIndex(const QString& fieldName) const;
    // As fieldIndex(), but throws "<name>: Field 'X' not found".
    int fieldByName(const QString& fieldName) const;

    // The current row's value of a column; null when there is no current row.
    // Reading a pending text fetches it first (and may throw the provider's
    // error, leaving it pending).
    FieldValue fieldValue(const QString& fieldName);
    FieldValue fieldValue(int column);
    // Any row's value by record number (1 .. recordCount()), as the grid
    // reads the rows it paints. Fetches a pending text like fieldValue().
    FieldValue value(int recNo, int column);
    // As value(), except that a pending text is fetched without being kept
    // (it stays pending): for reading every text once, as a whole-result
    // export does, in no more memory than the set already holds.
    FieldValue valueUnkept(int recNo, int column);
    // The values of `column` for record numbers `firstRecNo` .. `lastRecNo`
    // (clamped to the rows there are), in presented order, read as
    // valueUnkept() reads them but with the pending texts fetched in one
    // batch (see loadTexts()): nothing is kept. nullopt marks a row the batch
    // did not deliver (gone or changed since the search): valueUnkept() on
    // it reads it alone and gives its own error.
    std::vector<std::optional<FieldValue>> valuesUnkept(int firstRecNo, int lastRecNo, int column);
    // Whether the row's text blob in `column` has not been fetched yet.
    bool isPending(int recNo, int column) const;

    // Fetches the pending text blobs of the rows with record numbers
    // `firstRecNo` .. `lastRecNo` (presented order, clamped to the rows
    // there are) in batches, many rows per round trip, for readers that go
    // through a range in order: the report's dataset, exports, the data
    // packet. Reading those rows afterwards asks the database nothing.
    //
    // Texts already held are kept. A row the provider cannot deliver this way
    // (gone or changed since the search) stays pending: reading it gives its
    // own error ("Record not found or changed by another user") at that row,
    // exactly as a one-row read does. Throws the provider's database errors
    // (a lost connection); rows fetched before that stay fetched.
    //
    // Views that show one row at a time (the grid, the detail pane) read
    // through value()/fieldValue() and keep fetching one text per row shown.
    // Does nothing while closed or empty.
    void loadTexts(int firstRecNo, int lastRecNo);

    // The table properties of the open set, in the order the provider gave
    // them.
    const std::vector<TableProperty>& properties() const { return packet_.properties; }
    // The rows in load order, and the load indexes in default order: what
    // the data packet writer reads. Valid while open.
    const RowStore& rows() const { return packet_.rows; }
    const std::vector<std::uint32_t>& defaultOrder() const { return default_; }

    // The set is read-only: these exist for editors that ask to change data,
    // and always throw "<name>: Cannot modify a read-only dataset".
    [[noreturn]] void edit();
    [[noreturn]] void insert();
    [[noreturn]] void append();
    [[noreturn]] void deleteRecord();
    [[noreturn]] void setFieldValue(const QString& fieldName, const FieldValue& value);

private:
    friend class DataLink;
    void attachLink(DataLink* link);
    void detachLink(DataLink* link);

    enum class Event { Opened, Closed, Sorted, Moved };
    void notify(Event event);

    [[noreturn]] void throwReadOnly() const;
    int checkedSortColumn(const QString& fieldName) const;
    void install(ResultPacket packet);
    // Closed, without a row, the provider left as it is.
    void forgetRows();
    void buildDefaultOrder();
    // Presented order for `fields` (checked first), the default order for none.
    std::vector<std::uint32_t> orderedBy(const SortFields& fields) const;
    void moveTo(int position);
    qsizetype loadIndexAt(int recNo) const;
    FieldValue valueOfLoadRow(qsizetype row, int column);

    QString name_;
    ResultProvider* provider_ = nullptr;
    std::unique_ptr<TextCollation> collation_;
    std::vector<DataLink*> links_;

    bool active_ = false;
    ResultPacket packet_;
    std::vector<std::uint32_t> default_;   // load indexes in default order
    std::vector<std::uint32_t> presented_; // load indexes in presented order
    int current_ = 0;                      // position in presented_
    bool bof_ = true;
    bool eof_ = true;
    SortFields sortFields_;
    QString indexFieldNames_; // sortFields_ as text
};

} // namespace qir::rs
