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

// The first eight bytes of a key as a number of the same order, so that most
// comparisons of two keys are one comparison of numbers.
std::uint64_t keyPrefix(const std::uint8_t* key, std::size_t length) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? key[i] : 0);
    return prefix;
}

std::vector<std::uint64_t> textKeys(const RowStore& rows, int column,
                                    const TextCollation& collation) {
    const qsizetype n = rows.rowCount();
    std::vector<std::uint64_t> keys(static_cast<std::size_t>(n), 0);

    // Distinct texts: the log repeats a handful of users, actions and tables
    // over millions of rows, so collation keys are made per distinct text.
    // A column whose first rows are mostly distinct gives up the lookup
    // (hashing would cost more than it saves): its texts each get a key, and
    // equal texts still end with equal ranks.
    constexpr qsizetype kSampleRows = 8192;
    std::unordered_map<std::string_view, std::uint32_t> distinctIndex;
    bool deduplicate = true;
    qsizetype seen = 0;
    std::vector<std::uint32_t> rowDistinct(static_cast<std::size_t>(n), 0);
    std::vector<std::string_view> distinct;
    for (qsizetype r = 0; r < n; ++r) {
        if (rows.isNull(r, column))
            continue;
        const QByteArrayView text = rows.textAt(r, column);
        const std::string_view view(text.data(), static_cast<std::size_t>(text.size()));
        if (++seen == kSampleRows && static_cast<qsizetype>(distinct.size()) * 2 > seen) {
            deduplicate = false;
            distinctIndex = {};
        }
        if (!deduplicate) {
            distinct.push_back(view);
            rowDistinct[r] = static_cast<std::uint32_t>(distinct.size());
            continue;
        }
        const auto [it, inserted] =
            distinctIndex.try_emplace(view, static_cast<std::uint32_t>(distinct.size()));
        if (inserted)
            distinct.push_back(view);
        rowDistinct[r] = it->second + 1;
    }
    distinctIndex = {};

    std::vector<std::uint8_t> keyBytes;
    std::vector<std::size_t> keyEnds(distinct.size());
    for (std::size_t d = 0; d < distinct.size(); ++d) {
        collation.appendSortKey(
            QByteArrayView(distinct[d].data(), static_cast<qsizetype>(distinct[d].size())),
            keyBytes);
        keyEnds[d] = keyBytes.size();
    }

    struct Distinct {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Distinct> byKey(distinct.size());
    for (std::size_t d = 0; d < distinct.size(); ++d) {
        const std::size_t begin = d == 0 ? 0 : keyEnds[d - 1];
        byKey[d] = {keyPrefix(keyBytes.data() + begin, keyEnds[d] - begin),
                    static_cast<std::uint32_t>(d)};
    }
    // Bytewise, a key that is a prefix of another first.
    const auto compareKeys = [&](const Distinct& a, const Distinct& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        const std::size_t beginA = a.index == 0 ? 0 : keyEnds[a.index - 1];
        const std::size_t beginB = b.index == 0 ? 0 : keyEnds[b.index - 1];
        const std::size_t lengthA = keyEnds[a.index] - beginA;
        const std::size_t lengthB = keyEnds[b.index] - beginB;
        const int c = std::memcmp(keyBytes.data() + beginA, keyBytes.data() + beginB,
                                  std::min(lengthA, lengthB));
        if (c != 0)
            return c;
        return lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
    };
    std::sort(byKey.begin(), byKey.end(),
              [&](const Distinct& a, const Distinct& b) { return compareKeys(a, b) < 0; });

    std::vector<std::uint64_t> rank(distinct.size());
    std::uint64_t current = 0;
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        if (i == 0 || compareKeys(byKey[i - 1], byKey[i]) != 0)
            ++current;
        rank[byKey[i].index] = current;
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
        case FieldKind::Double:
            keys[r] = orderedBits(rows.doubleAt(r, column));
            break;
        case FieldKind::Date:
            keys[r] = std::uint64_t{static_cast<std::uint32_t>(rows.dateAt(r, column).days)} + 1;
            break;
        case FieldKind::Time:
            keys[r] = std::uint64_t{rows.timeAt(r, column).ms} + 1;
            break;
        case FieldKind::Text:
        case FieldKind::TextBlob:
            throw std::logic_error("sortKeys: text blob column");
        }
    }
    return keys;
}

} // namespace qir::rs
