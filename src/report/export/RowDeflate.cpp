#include "report/export/RowDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <libdeflate.h>

namespace qir::exports {
namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr int kLiteralSymbols = 286; // literals, end of block, lengths
constexpr int kDistanceSymbols = 30;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeLength = 15;
constexpr std::size_t kWindow = 32768;
constexpr int kHashBits = 14;
// A match of the row above or the byte before at least this long is taken
// as it is; a shorter one is compared with the hashed one.
constexpr std::size_t kGoodMatch = 8;

struct LengthCode {
    uint16_t symbol;
    uint8_t extraBits;
    uint16_t extra;
};
struct DistanceCode {
    uint8_t symbol;
    uint8_t extraBits;
    uint16_t extra;
};

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

LengthCode searchLengthCode(std::size_t length) {
    int code = 28; // 258 alone; 227 to 257 share the one before
    while (kLengthBase[std::size_t(code)] > int(length))
        --code;
    return {uint16_t(257 + code), uint8_t(kLengthExtra[std::size_t(code)]),
            uint16_t(length - std::size_t(kLengthBase[std::size_t(code)]))};
}

int searchDistanceSymbol(std::size_t distance) {
    int code = 29;
    while (kDistanceBase[std::size_t(code)] > int(distance))
        --code;
    return code;
}

// The codes looked up, not searched for: there is one for every token.
struct CodeTables {
    std::array<LengthCode, kMaxMatch + 1> lengths{};
    // Distances up to 256 by themselves, longer ones by 128s, as in zlib.
    std::array<uint8_t, 512> distanceSymbols{};
    CodeTables() {
        for (std::size_t l = kMinMatch; l <= kMaxMatch; ++l)
            lengths[l] = searchLengthCode(l);
        for (std::size_t d = 1; d <= 256; ++d)
            distanceSymbols[d - 1] = uint8_t(searchDistanceSymbol(d));
        for (std::size_t i = 2; i < 256; ++i)
            distanceSymbols[256 + i] = uint8_t(searchDistanceSymbol((i << 7) + 1));
    }
};

const CodeTables& codeTables() {
    static const CodeTables tables;
    return tables;
}

LengthCode lengthCode(std::size_t length) {
    return codeTables().lengths[length];
}

DistanceCode distanceCode(std::size_t distance) {
    const std::size_t d = distance - 1;
    const int code = codeTables().distanceSymbols[d < 256 ? d : 256 + (d >> 7)];
    return {uint8_t(code), uint8_t(code < 2 ? 0 : code / 2 - 1),
            uint16_t(distance - std::size_t(kDistanceBase[std::size_t(code)]))};
}

// A literal, or a match of `length` bytes `distance` back.
struct Token {
    uint16_t length; // 0: a literal
    uint16_t value;  // the literal, or the distance
};

class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : out_(out) {}
    void put(uint32_t bits, uint32_t count) {
        word_ |= uint64_t(bits) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            std::memcpy(out_, &word_, 4); // little-endian
            out_ += 4;
            word_ >>= 32;
            filled_ -= 32;
        }
    }
    uint8_t* finish() {
        while (filled_ > 0) {
            *out_++ = uint8_t(word_);
            word_ >>= 8;
            filled_ = filled_ > 8 ? filled_ - 8 : 0;
        }
        return out_;
    }

private:
    uint8_t* out_;
    uint64_t word_ = 0;
    uint32_t filled_ = 0;
};

// Code lengths of a Huffman code for `counts`, none longer than `limit`:
// counts are flattened until the longest fits. Two symbols at least get a code.
template <std::size_t N>
std::array<uint8_t, N> codeLengths(std::array<uint32_t, N> counts, int limit) {
    int used = 0;
    for (uint32_t c : counts)
        used += c > 0 ? 1 : 0;
    for (std::size_t i = 0; used < 2 && i < N; ++i) {
        if (counts[i] == 0) {
            counts[i] = 1;
            ++used;
        }
    }
    for (;;) {
        // Leaves sorted by count; inner nodes are made in the order of their
        // counts, so the two lightest nodes are always at the front of one
        // of the two lists. Nodes: leaves 0..N-1, inner nodes after them.
        std::array<std::pair<uint32_t, int>, N> leaves{};
        std::size_t leafCount = 0;
        for (std::size_t i = 0; i < N; ++i)
            if (counts[i] > 0)
                leaves[leafCount++] = {counts[i], int(i)};
        std::sort(leaves.begin(), leaves.begin() + std::ptrdiff_t(leafCount));
        std::array<uint64_t, N> innerCounts{};
        std::array<int, 2 * N> parent{};
        std::size_t nextLeaf = 0;
        std::size_t nextInner = 0;
        std::size_t innerCount = 0;
        const auto takeLightest = [&]() -> std::pair<uint64_t, int> {
            if (nextLeaf < leafCount &&
                (nextInner == innerCount || leaves[nextLeaf].first <= innerCounts[nextInner])) {
                const auto& leaf = leaves[nextLeaf++];
                return {leaf.first, leaf.second};
            }
            const std::size_t inner = nextInner++;
            return {innerCounts[inner], int(N + inner)};
        };
        for (std::size_t made = 0; made + 1 < leafCount; ++made) {
            const auto [countA, a] = takeLightest();
            const auto [countB, b] = takeLightest();
            parent[std::size_t(a)] = parent[std::size_t(b)] = int(N + innerCount);
            innerCounts[innerCount++] = countA + countB;
        }
        // Depths from the root (the last node made) down: a node's parent
        // was made after it.
        std::array<uint8_t, N> innerDepths{};
        for (std::size_t j = innerCount; j >= 2; --j) {
            const std::size_t inner = j - 2; // below the root, innerCount - 1
            innerDepths[inner] = uint8_t(innerDepths[std::size_t(parent[N + inner]) - N] + 1);
        }
        std::array<uint8_t, N> lengths{};
        int longest = 0;
        for (std::size_t k = 0; k < leafCount; ++k) {
            const auto i = std::size_t(leaves[k].second);
            lengths[i] = uint8_t(innerDepths[std::size_t(parent[i]) - N] + 1);
            longest = std::max<int>(longest, lengths[i]);
        }
        if (longest <= limit)
            return lengths;
        // Flatter counts make a shallower tree: by as many bits as the
        // tree is too deep, so that one more try mostly does.
        const int shift = longest - limit;
        for (uint32_t& c : counts)
            c = c == 0 ? 0 : std::max<uint32_t>(1, c >> shift);
    }
}

// The canonical codes of `lengths`, bit-reversed for writing least
// significant bit first.
template <std::size_t N>
std::array<uint16_t, N> canonicalCodes(const std::array<uint8_t, N>& lengths) {
    std::array<int, kMaxCodeLength + 2> perLength{};
    for (uint8_t l : lengths)
        ++perLength[l];
    perLength[0] = 0;
    std::array<int, kMaxCodeLength + 2> next{};
    int code = 0;
    for (int bits = 1; bits <= kMaxCodeLength + 1; ++bits) {
        code = (code + perLength[std::size_t(bits - 1)]) << 1;
        next[std::size_t(bits)] = code;
    }
    std::array<uint16_t, N> codes{};
    for (std::size_t i = 0; i < N; ++i) {
        const int length = lengths[i];
        if (length == 0)
            continue;
        const int c = next[std::size_t(length)]++;
        uint16_t r = 0;
        for (int b = 0; b < length; ++b)
            r = uint16_t(r | (((c >> b) & 1) << (length - 1 - b)));
        codes[i] = r;
    }
    return codes;
}

// How many bytes from `a` equal those from `b`, at most `limit`.
std::size_t sameBytes(const uint8_t* a, const uint8_t* b, std::size_t limit) {
    std::size_t n = 0;
    while (limit - n >= 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (const uint64_t d = x ^ y)
            return n + std::size_t(std::countr_zero(d) / 8);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

} // namespace

std::size_t deflateRows(const uint8_t* data, std::size_t rowBytes, std::size_t rows,
                        std::vector<uint8_t>& out, std::size_t at, const uint8_t* repeatsAbove) {
    const std::size_t size = rowBytes * rows;
    // Greedy matching that looks first where pictures of pages repeat
    // themselves: the row above and the byte before, which cover blank rows
    // and runs of one colour in one step each (a general match finder
    // visits every byte of them). Where neither gives much, the last place
    // the next four bytes were seen is tried as well.
    std::vector<Token> tokens;
    tokens.reserve(size / 8 + 16);
    std::array<uint32_t, kLiteralSymbols> literalCounts{};
    std::array<uint32_t, kDistanceSymbols> distanceCounts{};
    const bool rowAbove = rowBytes <= kWindow;
    std::vector<uint32_t> recent(std::size_t(1) << kHashBits,
                                 0); // 1 + where four bytes were last hashed
    for (std::size_t i = 0; i < size;) {
        const std::size_t limit = std::min(kMaxMatch, size - i);
        std::size_t best = 0;
        std::size_t distance = 0;
        if (rowAbove && i >= rowBytes) {
            // A row known to repeat the one above matches it to its end
            // without a look.
            const std::size_t row = i / rowBytes;
            const std::size_t known =
                repeatsAbove && repeatsAbove[row] ? std::min(limit, (row + 1) * rowBytes - i) : 0;
            best = known + sameBytes(data + i + known, data + i + known - rowBytes, limit - known);
            distance = rowBytes;
        }
        if (best < limit && i >= 1) {
            const std::size_t run = sameBytes(data + i, data + i - 1, limit);
            if (run > best) {
                best = run;
                distance = 1;
            }
        }
        if (best < kGoodMatch && size - i >= 4) {
            uint32_t four;
            std::memcpy(&four, data + i, 4);
            const uint32_t slot = (four * 2654435761u) >> (32 - kHashBits);
            const uint32_t earlier = recent[slot];
            recent[slot] = uint32_t(i + 1);
            if (earlier != 0 && i + 1 - earlier <= kWindow) {
                const std::size_t from = earlier - 1;
                const std::size_t n = sameBytes(data + i, data + from, limit);
                if (n > best) {
                    best = n;
                    distance = i - from;
                }
            }
        }
        if (best >= kMinMatch) {
            tokens.push_back({uint16_t(best), uint16_t(distance)});
            ++literalCounts[lengthCode(best).symbol];
            ++distanceCounts[distanceCode(distance).symbol];
            i += best;
        } else {
            tokens.push_back({0, data[i]});
            ++literalCounts[data[i]];
            ++i;
        }
    }
    literalCounts[kEndOfBlock] = 1;
    const auto literalLengths = codeLengths(literalCounts, kMaxCodeLength);
    const auto distanceLengths = codeLengths(distanceCounts, kMaxCodeLength);
    const auto literalCodes = canonicalCodes(literalLengths);
    const auto distanceCodes = canonicalCodes(distanceLengths);

    // The code lengths as sent: every one of both codes, as it is.
    int literalsSent = kLiteralSymbols;
    while (literalsSent > 257 && literalLengths[std::size_t(literalsSent - 1)] == 0)
        --literalsSent;
    int distancesSent = kDistanceSymbols;
    while (distancesSent > 1 && distanceLengths[std::size_t(distancesSent - 1)] == 0)
        --distancesSent;
    std::array<uint32_t, 19> lengthCounts{};
    for (int i = 0; i < literalsSent; ++i)
        ++lengthCounts[literalLengths[std::size_t(i)]];
    for (int i = 0; i < distancesSent; ++i)
        ++lengthCounts[distanceLengths[std::size_t(i)]];
    const auto lengthLengths = codeLengths(lengthCounts, 7);
    const auto lengthCodes = canonicalCodes(lengthLengths);
    static constexpr std::array<int, 19> kLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};
    int lengthsSent = 19;
    while (lengthsSent > 4 &&
           lengthLengths[std::size_t(kLengthOrder[std::size_t(lengthsSent - 1)])] == 0)
        --lengthsSent;

    // Room for the worst: every byte a literal of 15 bits, and the headers.
    const std::size_t bound = size * 2 + 1024;
    if (out.size() < at + bound)
        out.resize(at + bound);
    uint8_t* const start = out.data() + at;
    start[0] = 0x78; // deflate, 32 KB window
    start[1] = 0x01; // fastest, no dictionary; with the first, a multiple of 31
    BitWriter w(start + 2);
    w.put(0b101, 3); // the last block, codes of its own
    w.put(uint32_t(literalsSent - 257), 5);
    w.put(uint32_t(distancesSent - 1), 5);
    w.put(uint32_t(lengthsSent - 4), 4);
    for (int i = 0; i < lengthsSent; ++i)
        w.put(lengthLengths[std::size_t(kLengthOrder[std::size_t(i)])], 3);
    for (int i = 0; i < literalsSent; ++i) {
        const uint8_t l = literalLengths[std::size_t(i)];
        w.put(lengthCodes[l], lengthLengths[l]);
    }
    for (int i = 0; i < distancesSent; ++i) {
        const uint8_t l = distanceLengths[std::size_t(i)];
        w.put(lengthCodes[l], lengthLengths[l]);
    }
    for (const Token& t : tokens) {
        if (t.length == 0) {
            w.put(literalCodes[t.value], literalLengths[t.value]);
            continue;
        }
        const LengthCode l = lengthCode(t.length);
        w.put(literalCodes[l.symbol], literalLengths[l.symbol]);
        w.put(l.extra, l.extraBits);
        const DistanceCode d = distanceCode(t.value);
        w.put(distanceCodes[d.symbol], distanceLengths[d.symbol]);
        w.put(d.extra, d.extraBits);
    }
    w.put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
    uint8_t* end = w.finish();
    const uint32_t adler = libdeflate_adler32(1, data, size);
    *end++ = uint8_t(adler >> 24);
    *end++ = uint8_t(adler >> 16);
    *end++ = uint8_t(adler >> 8);
    *end++ = uint8_t(adler);
    return std::size_t(end - start);
}

} // namespace qir::exports
