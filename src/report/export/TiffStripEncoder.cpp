#include "report/export/TiffStripEncoder.h"

#include "report/export/RowDeflate.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace qir::exports {
namespace {

// Each byte of `a` minus the same byte of `b`, modulo 256, in one step for
// all four.
uint32_t bytewiseDifference(uint32_t a, uint32_t b) {
    constexpr uint32_t kHigh = 0x80808080u;
    return ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
}

// One row of RGB32 pixels as RGB samples, each the difference from the same
// sample of the pixel before (modulo 256), the first pixel as it is: the
// TIFF horizontal predictor for 8-bit samples. Each pixel's three samples
// are stored as four bytes, the fourth overwritten by the next pixel: `out`
// needs one byte of room past the row.
void predictRow(const QRgb* in, int width, uint8_t* out) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 is read as blue, green, red, unused");
    uint32_t before = 0;
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = in[x];
        // 0xXXRRGGBB to 0x00BBGGRR: red, green, blue in memory
        const uint32_t samples = qbswap(bytewiseDifference(pixel, before)) >> 8;
        std::memcpy(out, &samples, sizeof samples);
        out += 3;
        before = pixel;
    }
}

} // namespace

void TiffStripEncoder::encode(const QImage& image, std::size_t stripBytes) {
    Q_ASSERT(image.format() == QImage::Format_RGB32);
    const int width = width_ = image.width();
    const int height = height_ = image.height();
    const std::size_t rowBytes = std::size_t(width) * 3;
    const auto rowsPerStrip = rowsPerStrip_ =
        uint32_t(std::max<std::size_t>(1, stripBytes / rowBytes));
    samples_.resize(rowBytes * rowsPerStrip + 1); // predictRow() writes a byte past a row
    repeatsAbove_.resize(rowsPerStrip);
    stripEnds_.clear();
    std::size_t used = 0;
    for (int top = 0; top < height; top += int(rowsPerStrip)) {
        const int rows = std::min(int(rowsPerStrip), height - top);
        for (int y = 0; y < rows; ++y) {
            uint8_t* const out = samples_.data() + std::size_t(y) * rowBytes;
            const uchar* const in = image.constScanLine(top + y);
            // Most rows of a page repeat the one above (blank space): their
            // samples are copied, not computed again.
            const bool repeats = y > 0 && std::memcmp(in, image.constScanLine(top + y - 1),
                                                      std::size_t(width) * 4) == 0;
            repeatsAbove_[std::size_t(y)] = repeats;
            if (repeats)
                std::memcpy(out, out - rowBytes, rowBytes);
            else
                predictRow(reinterpret_cast<const QRgb*>(in), width, out);
        }
        used += deflateRows(samples_.data(), rowBytes, std::size_t(rows), compressed_, used,
                            repeatsAbove_.data());
        stripEnds_.push_back(used);
    }
}

const uint8_t* TiffStripEncoder::strip(std::size_t index) const {
    return compressed_.data() + (index == 0 ? 0 : stripEnds_[index - 1]);
}

std::size_t TiffStripEncoder::stripSize(std::size_t index) const {
    return stripEnds_[index] - (index == 0 ? 0 : stripEnds_[index - 1]);
}

} // namespace qir::exports
