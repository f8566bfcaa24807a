#pragma once

#include "resultset/RowStore.h"

#include <cstdint>
#include <vector>

namespace qir::rs {

class TextCollation;

// One row of a sort: the row's key and its load index. Keys compare as
// unsigned numbers; 0 is null, below every value.
struct SortItem {
    std::uint64_t key;
    std::uint32_t row;
};

inline bool keyLess(const SortItem& a, const SortItem& b) {
    return a.key < b.key;
}

// The key of every row (by load index) for ordering on `column`, which must
// not be a text blob. Numbers keep their order (dates as day numbers, times
// as milliseconds); texts get the rank of their collation key among the
// column's distinct texts, so equal-collating texts get equal keys and the
// sort compares plain integers. Each distinct text's collation key is made
// once.
std::vector<std::uint64_t> sortKeys(const RowStore& rows, int column,
                                    const TextCollation& collation);

} // namespace qir::rs
