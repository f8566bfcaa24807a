#include "report/export/TiffStripEncoder.h"

#include "report/export/RowDeflate.h"

#include <algorithm>

namespace qir::exports {
namespace {

// One row of RGB32 pixels as RGB samples, each the difference from the same
// sample of the pixel before (modulo 256), the first pixel as it is: the
// TIFF horizontal predictor for 8-bit samples.
void predictRow(const QRgb* in, int width, uint8_t* out) {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = in[x];
        const auto r = uint8_t(pixel >> 16);
        const auto g = uint8_t(pixel >> 8);
        const auto b = uint8_t(pixel);
        out[0] = uint8_t(r - red);
        out[1] = uint8_t(g - green);
        out[2] = uint8_t(b - blue);
        out += 3;
        red = r;
        green = g;
        blue = b;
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
    samples_.resize(rowBytes * rowsPerStrip);
    stripEnds_.clear();
    std::size_t used = 0;
    for (int top = 0; top < height; top += int(rowsPerStrip)) {
        const int rows = std::min(int(rowsPerStrip), height - top);
        for (int y = 0; y < rows; ++y)
            predictRow(reinterpret_cast<const QRgb*>(image.constScanLine(top + y)), width,
                       samples_.data() + std::size_t(y) * rowBytes);
        used += deflateRows(samples_.data(), rowBytes, std::size_t(rows), compressed_, used);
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
