#pragma once

#include "resultset/FieldValue.h"
#include "resultset/LoadControl.h"
#include "resultset/RowStore.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace qir::rs {

// A named value the result set receives with its rows and keeps unchanged,
// in the order received (DEFAULT_ORDER, PRIMARY_KEY, UNIQUE_KEY, LCID). The
// value is its text as the data packet writes it: a list of column numbers
// is decimal numbers separated by single spaces.
struct TableProperty {
    QByteArray name;
    QByteArray value;
    friend bool operator==(const TableProperty&, const TableProperty&) = default;
};

// Everything one open delivers, filled by the provider.
struct ResultPacket {
    RowStore rows; // constructed with the statement's columns, then loaded
    std::vector<TableProperty> properties;
};

// The source of a result set's rows: the role of `dspPesq`. The result set
// never talks to a database itself; the provider runs the statement and
// answers the per-row requests for text blobs.
//
// Failures are thrown as qir::Error carrying the message the user sees
// (the database client's text, or the ones named below).
class ResultProvider {
public:
    virtual ~ResultProvider() = default;

    // Runs the statement once and fills `packet` (empty on entry): the row
    // store built on the statement's columns, then every row in the
    // statement's order with its non-blob values (blobs stay pending), and
    // the table properties in the order above. When it throws, the result set
    // discards whatever was filled.
    virtual void provide(ResultPacket& packet) = 0;

    // As provide(), but the rows load aside: what the provider keeps for the
    // rows it delivered before (fetchBlobs() of those rows) stays until this
    // load completes, and stays as it was when it throws. `control` hears
    // the rows loaded so far and may stop the load, which then throws
    // LoadCancelled. May run on another thread than the result set's, as
    // long as nothing else calls the provider meanwhile. The default loads
    // through provide() and cannot be stopped.
    virtual void provideAside(ResultPacket& packet, LoadControl& control) {
        provide(packet);
        control.setRowsLoaded(packet.rows.rowCount());
    }

    // Fetches the text blobs of one row, found again by the row's other values
    // (`row` holds one value per column, null in place of each blob; a null
    // value must match a null). Returns one text per blob column, in column
    // order; nullopt for a null text. A row that is no longer there throws
    // "Record not found or changed by another user".
    virtual std::vector<std::optional<QByteArray>>
    fetchBlobs(const std::vector<FieldValue>& row) = 0;

    // The texts of one row, as fetchBlobs() returns them.
    using RowBlobs = std::vector<std::optional<QByteArray>>;

    // Fetches the text blobs of many rows at once, for readers that walk a
    // whole range in order (reports, exports, the data packet). `rows` are as
    // fetchBlobs() takes them. Returns one entry per row: its texts, or
    // nullopt for a row this call does not deliver (gone or changed since the
    // search, or a set whose rows this path cannot tell apart). The result
    // set leaves those pending, so that reading one asks fetchBlobs() and
    // gives that row's own error at that row. Throws the database's errors
    // (a lost connection); what it delivered before that is lost.
    //
    // The default delivers nothing: every text is then read one at a time.
    virtual std::vector<std::optional<RowBlobs>>
    fetchBlobsOfRows(const std::vector<std::vector<FieldValue>>& rows) {
        return std::vector<std::optional<RowBlobs>>(rows.size());
    }

    // The result set closed: resources kept for fetchBlobs() may go.
    virtual void release() {}
};

} // namespace qir::rs
