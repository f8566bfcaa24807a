#pragma once

#include "resultset/FieldValue.h"

#include <optional>
#include <vector>

namespace qir::rs {
class ResultSet;
}

namespace qir::resultexport {

// The one place where an export reads the rows' log texts. A text already
// loaded is taken from the set; pending ones are fetched a block of rows per
// round trip and not kept, so that reading every row of a million costs no
// memory beyond the set's own and one block. Rows are best read in
// ascending record numbers; any other order only costs more round trips.
class LogTextReader {
public:
    static constexpr int kBlockRows = 1024;

    // `set` must stay open and unsorted while the reader is used.
    LogTextReader(rs::ResultSet& set, int column, int blockRows = kBlockRows);

    // The text of record `recNo`. A row gone or changed since the search
    // throws its own "Record not found or changed by another user".
    rs::FieldValue text(int recNo);

private:
    rs::ResultSet& set_;
    const int column_;
    const int blockRows_;
    int blockFirst_ = 0; // record number of block_[0]; 0 while empty
    std::vector<std::optional<rs::FieldValue>> block_;
};

} // namespace qir::resultexport
