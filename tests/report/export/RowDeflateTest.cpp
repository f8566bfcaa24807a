// The pages' own Deflate encoder gives zlib streams that zlib reads back to
// the very bytes, on the shapes it takes shortcuts for (blank rows, runs, the
// row above) and on those it does not (noise, rows wider than the window,
// a single byte).
#include "report/export/RowDeflate.h"

#include <QRandomGenerator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <zlib.h>

using namespace qir::exports;

namespace {

struct Rows {
    const char* name;
    std::size_t rowBytes;
    std::size_t rows;
    std::function<uint8_t(std::size_t x, std::size_t y)> byte;
};

std::vector<uint8_t> bytesOf(const Rows& r) {
    std::vector<uint8_t> data(r.rowBytes * r.rows);
    for (std::size_t y = 0; y < r.rows; ++y)
        for (std::size_t x = 0; x < r.rowBytes; ++x)
            data[y * r.rowBytes + x] = r.byte(x, y);
    return data;
}

std::vector<uint8_t> inflated(const std::vector<uint8_t>& stream, std::size_t at, std::size_t size,
                              std::size_t expected) {
    std::vector<uint8_t> out(expected + 64);
    uLongf outSize = uLongf(out.size());
    const int rc = uncompress(out.data(), &outSize, stream.data() + at, uLong(size));
    EXPECT_EQ(rc, Z_OK);
    out.resize(rc == Z_OK ? outSize : 0);
    return out;
}

TEST(RowDeflateTest, ZlibReadsBackTheBytes) {
    QRandomGenerator random(11);
    std::vector<uint8_t> noise(300 * 40);
    for (uint8_t& b : noise)
        b = uint8_t(random.bounded(256));
    const Rows cases[] = {
        {"one byte", 1, 1, [](std::size_t, std::size_t) { return uint8_t(7); }},
        {"blank rows", 2382, 110,
         [](std::size_t x, std::size_t) { return uint8_t(x < 3 ? 255 : 0); }},
        {"runs longer than a match", 5000, 3,
         [](std::size_t x, std::size_t) { return uint8_t(x / 1000); }},
        {"text-like rows: the row above in parts", 900, 60,
         [](std::size_t x, std::size_t y) {
             return uint8_t(((x / 7 + y / 5) % 3 == 0) ? (x * 37) & 0xff : 0);
         }},
        {"noise", 300, 40, [&](std::size_t x, std::size_t y) { return noise[y * 300 + x]; }},
        {"rows wider than the window", 40000, 3,
         [](std::size_t x, std::size_t y) { return uint8_t(x % 251 == y ? 9 : 0); }},
        {"every length of a match", 1, 2000,
         [](std::size_t, std::size_t y) {
             // runs of 1, 2, 3, ... bytes, each of a value other than the one before
             std::size_t run = 1;
             std::size_t at = 0;
             while (at + run <= y)
                 at += run++;
             return uint8_t(run % 2 ? 10 : 20);
         }},
    };
    std::vector<uint8_t> stream{0xee}; // written after what is there
    for (const Rows& c : cases) {
        const std::vector<uint8_t> data = bytesOf(c);
        // Rows the caller knows to repeat the one above are taken on its word.
        std::vector<uint8_t> repeatsAbove(c.rows, 0);
        for (std::size_t y = 1; y < c.rows; ++y)
            repeatsAbove[y] = std::equal(data.begin() + std::ptrdiff_t(y * c.rowBytes),
                                         data.begin() + std::ptrdiff_t((y + 1) * c.rowBytes),
                                         data.begin() + std::ptrdiff_t((y - 1) * c.rowBytes));
        for (const uint8_t* flags :
             {static_cast<const uint8_t*>(nullptr), std::as_const(repeatsAbove).data()}) {
            SCOPED_TRACE(std::string(c.name) + (flags ? ", rows that repeat told" : ""));
            const std::size_t at = stream.size();
            const std::size_t size =
                deflateRows(data.data(), c.rowBytes, c.rows, stream, at, flags);
            ASSERT_GT(size, 0u);
            EXPECT_EQ(stream[0], 0xee);
            EXPECT_TRUE(inflated(stream, at, size, data.size()) == data);
            stream.resize(at + size);
        }
    }
}

TEST(RowDeflateTest, BlankRowsShrinkAHundredfold) {
    const Rows blank{"blank", 2382, 110,
                     [](std::size_t x, std::size_t) { return uint8_t(x < 3 ? 255 : 0); }};
    std::vector<uint8_t> stream;
    const std::size_t size =
        deflateRows(bytesOf(blank).data(), blank.rowBytes, blank.rows, stream, 0);
    EXPECT_LT(size * 100, blank.rowBytes * blank.rows);
}

} // namespace
