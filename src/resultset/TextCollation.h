#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <vector>

struct UCollator;

namespace qir::rs {

// Locale-aware ordering of Windows-1252 texts: Brazilian Portuguese
// dictionary order, with accents and then letter case as finer differences
// (a < A < á < Á < b). Byte order would put every capital before every small
// letter, which no reader expects of a sorted list of names.
class TextCollation {
public:
    TextCollation();
    ~TextCollation();
    TextCollation(const TextCollation&) = delete;
    TextCollation& operator=(const TextCollation&) = delete;

    // <0, 0 or >0.
    int compare(QByteArrayView a, QByteArrayView b) const;

    // Appends the sort key of `text` to `out` (without a terminating zero).
    // Comparing two keys bytewise (shorter first when one is a prefix of the
    // other) gives the same order as compare(); a key is computed once per
    // text, a comparison of keys costs no more than a memcmp.
    void appendSortKey(QByteArrayView text, std::vector<std::uint8_t>& out) const;

private:
    struct Closer {
        void operator()(UCollator* c) const;
    };
    std::unique_ptr<UCollator, Closer> collator_;
};

} // namespace qir::rs
