#include "resultset/SortKeys.h"

#include "resultset/TextCollation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace qir::rs {
namespace {

// Maps a double onto an unsigned number of the same order (IEEE bits, sign
// folded), then above the null key.
std::uint64_t orderedBits(double value) {
    if (value == 0)
        value = 0; // -0 and +0 are equal
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t ordered = (bits >> 63) ? ~bits : (bits | (std::uint64_t{1} << 63));
    return std::max<std::uint64_t>(ordered, 1);
}

std::vector<std::uint64_t> textKeys(const RowStore& rows, int column,
                                    const TextCollation& collation) {
    const qsizetype n = rows.rowCount();
    std::vector<std::uint64_t> keys(static_cast<std::size_t>(n), 0);

    // Distinct texts: the log repeats a handful of users, actions and tables
    // over millions of rows, so collation keys are made per distinct text.
    std::unordered_map<std::string_view, std::uint32_t> distinctIndex;
    std::vector<std::uint32_t> rowDistinct(static_cast<std::size_t>(n), 0);
    std::vector<std::string_view> distinct;
    for (qsizetype r = 0; r < n; ++r) {
        if (rows.isNull(r, column))
            continue;
        const QByteArrayView text = rows.textAt(r, column);
        const std::string_view view(text.data(), static_cast<std::size_t>(text.size()));
        const auto [it, inserted] =
            distinctIndex.try_emplace(view, static_cast<std::uint32_t>(distinct.size()));
        if (inserted)
            distinct.push_back(view);
        rowDistinct[r] = it->second + 1;
    }

    std::vector<std::uint8_t> keyBytes;
    std::vector<std::size_t> keyEnds(distinct.size());
    for (std::size_t d = 0; d < distinct.size(); ++d) {
        collation.appendSortKey(
            QByteArrayView(distinct[d].data(), static_cast<qsizetype>(distinct[d].size())),
            keyBytes);
        keyEnds[d] = keyBytes.size();
    }
    const auto keyOf = [&](std::size_t d) {
        const std::size_t begin = d == 0 ? 0 : keyEnds[d - 1];
        return std::basic_string_view<std::uint8_t>(keyBytes.data() + begin, keyEnds[d] - begin);
    };

    std::vector<std::uint32_t> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keyOf(a) < keyOf(b); });
    std::vector<std::uint64_t> rank(distinct.size());
    std::uint64_t current = 0;
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        if (i == 0 || keyOf(byKey[i - 1]) != keyOf(byKey[i]))
            ++current;
        rank[byKey[i]] = current;
    }

    for (qsizetype r = 0; r < n; ++r) {
        if (rowDistinct[r] != 0)
            keys[r] = rank[rowDistinct[r] - 1];
    }
    return keys;
}

} // namespace

std::vector<std::uint64_t> sortKeys(const RowStore& rows, int column,
                                    const TextCollation& collation) {
    const FieldKind kind = rows.fields().at(column).kind;
    if (kind == FieldKind::Text)
        return textKeys(rows, column, collation);

    const qsizetype n = rows.rowCount();
    std::vector<std::uint64_t> keys(static_cast<std::size_t>(n), 0);
    for (qsizetype r = 0; r < n; ++r) {
        if (rows.isNull(r, column))
            continue;
        switch (kind) {
        case FieldKind::Double: keys[r] = orderedBits(rows.doubleAt(r, column)); break;
        case FieldKind::Date:
            keys[r] = std::uint64_t{static_cast<std::uint32_t>(rows.dateAt(r, column).days)} + 1;
            break;
        case FieldKind::Time: keys[r] = std::uint64_t{rows.timeAt(r, column).ms} + 1; break;
        case FieldKind::Text:
        case FieldKind::TextBlob: throw std::logic_error("sortKeys: text blob column");
        }
    }
    return keys;
}

} // namespace qir::rs
