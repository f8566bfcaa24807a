#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qir::exports {

// `rows` rows of `rowBytes` bytes from `data` as one zlib stream (Deflate,
// one block with codes of its own), written to `out` from `at` on; `out`
// grows as needed and is never shrunk. Returns the stream's size. Made for
// pictures of pages, mostly blank rows and runs of one value: many times
// faster there than a general Deflate encoder at its fastest level, with
// files a little larger. `repeatsAbove`, when given, holds a flag per row:
// non-zero where the row is known to equal the one above (never the first).
std::size_t deflateRows(const uint8_t* data, std::size_t rowBytes, std::size_t rows,
                        std::vector<uint8_t>& out, std::size_t at,
                        const uint8_t* repeatsAbove = nullptr);

} // namespace qir::exports
