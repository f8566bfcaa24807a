#pragma once

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace qir::exports {

// Pictures as 8-bit GIF files, with the bytes giflib writes for the palette
// Qt's conversion to Indexed8 chooses when dithering is to be avoided: a
// picture of at most 256 colours keeps them, numbered in the order they
// first appear; one of more is diffused by Qt onto its colour cube. Pages
// are indexed and compressed in one pass each, without Qt's count or
// giflib's hashing; the scratch tables are kept from page to page.
class GifEncoder {
public:
    // Replaces `out` with the file.
    void encode(const QImage& image, QByteArray& out);

private:
    // Numbers the pixels of an RGB32 picture into pixels_ and palette_;
    // false when the picture has more than 256 colours.
    bool indexExactColours(const QImage& image);
    void indexWithQt(const QImage& image, bool coloursCounted);
    void compress(QByteArray& out, int codeSize);

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<QRgb> palette_;
    // The string table as a tree: each code's strings one pixel longer are
    // its children, in a list. Small enough to stay in the processor's
    // cache, where a table indexed by code and pixel would not.
    std::vector<uint16_t> firstChild_; // 0: none (no string is code 0)
    std::vector<uint16_t> nextSibling_;
    std::vector<uint8_t> lastPixel_;
    // Pages are mostly runs of one colour: runs_[p][k - 2] is the code of
    // pixel p repeated k times, so a run is matched in one step.
    std::array<std::vector<uint16_t>, 256> runs_;
};

} // namespace qir::exports
