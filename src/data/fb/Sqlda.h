#pragma once

#include "data/fb/Column.h"

#include <QByteArray>
#include <QByteArrayView>
#include <ibase.h>
#include <memory>
#include <vector>

namespace qir::fb {

// The blob id the server gives for a blob column; 0 means none.
struct BlobId {
    ISC_QUAD quad{};
    bool isEmpty() const { return quad.gds_quad_high == 0 && quad.gds_quad_low == 0; }
};

// An XSQLDA with room for `capacity` variables. Internal to the binding.
class Sqlda {
public:
    explicit Sqlda(int capacity = 1);
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.get()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(storage_.get()); }
    int count() const { return get()->sqld; }
    int capacity() const { return get()->sqln; }
    // After a describe that did not fit: grow to what the statement needs.
    bool needsMore() const { return count() > capacity(); }
    void grow() { *this = Sqlda(count()); }
    XSQLVAR& var(int i) { return get()->sqlvar[i]; }
    const XSQLVAR& var(int i) const { return get()->sqlvar[i]; }

private:
    std::unique_ptr<char[]> storage_;
};

// The output row of a described statement: one buffer for every column's
// value and null flag, reused by every fetch, and the typed reading of it.
class OutputRow {
public:
    // Points every variable of `sqlda` into one buffer; `dialect` is the
    // connection's, which decides the column widths of a multi-byte charset.
    void bind(Sqlda& sqlda);
    const std::vector<Column>& columns() const { return columns_; }

    bool isNull(int col) const;
    double toDouble(int col) const;
    qint64 toInt64(int col) const;
    bool toBool(int col) const;
    qint32 dayNumber(int col) const; // Date and Timestamp columns
    qint32 msecs(int col) const;     // Time and Timestamp columns
    QByteArrayView textView(int col) const;
    BlobId blobId(int col) const;

private:
    const XSQLVAR& var(int col) const;
    [[noreturn]] void wrongType(int col, const char* wanted) const;

    Sqlda* sqlda_ = nullptr;
    std::vector<Column> columns_;
    std::vector<char> buffer_;
};

Column describeColumn(const XSQLVAR& var);

} // namespace qir::fb
