#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace qir::exports {

// A page's picture as the strips of an 8-bit RGB TIFF with the horizontal
// predictor and Deflate compression (zlib streams), each strip compressed on
// its own, ready to be written raw. Compressing a page needs nothing of the
// file, so pages of one file are compressed on several threads at once, one
// encoder each.
class TiffStripEncoder {
public:
    // Replaces the strips with those of `image` (RGB32), each of about
    // `stripBytes` of samples (whole rows, one at least), the last one
    // shorter.
    void encode(const QImage& image, std::size_t stripBytes);

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t rowsPerStrip() const { return rowsPerStrip_; }
    std::size_t stripCount() const { return stripEnds_.size(); }
    const uint8_t* strip(std::size_t index) const;
    std::size_t stripSize(std::size_t index) const;

private:
    int width_ = 0;
    int height_ = 0;
    uint32_t rowsPerStrip_ = 0;
    std::vector<uint8_t> samples_;      // one strip's rows, predicted
    std::vector<uint8_t> repeatsAbove_; // per row of the strip: the same as the row above
    std::vector<uint8_t> compressed_;   // every strip, one after the other, and room
    std::vector<std::size_t> stripEnds_;
};

} // namespace qir::exports
