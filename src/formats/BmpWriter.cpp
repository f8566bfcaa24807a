#include "core/AtomicFile.h"
#include "formats/PictureFiles.h"

#include <QtEndian>
#include <cstring>
#include <vector>

namespace qir::exports {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
// What readers assume when a picture carries no resolution: 72 dpi.
constexpr int kDefaultDotsPerMeter = 2834;

void put16(uchar*& at, quint16 value) {
    qToLittleEndian(value, at);
    at += 2;
}

void put32(uchar*& at, quint32 value) {
    qToLittleEndian(value, at);
    at += 4;
}

} // namespace

void writeBmp(const QImage& source, QIODevice& device, const QString& fileName) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 is read as blue, green, red, unused");
    // The pages are drawn as RGB32 already; anything else is converted once.
    const QImage image = source.format() == QImage::Format_RGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const quint32 rowBytes = quint32(width * 3 + 3) / 4 * 4; // rows padded to 4 bytes
    const quint32 offset = kFileHeaderSize + kInfoHeaderSize;

    uchar header[kFileHeaderSize + kInfoHeaderSize];
    uchar* at = header;
    *at++ = 'B';
    *at++ = 'M';
    put32(at, offset + rowBytes * quint32(height));
    put32(at, 0); // reserved
    put32(at, offset);
    put32(at, kInfoHeaderSize);
    put32(at, quint32(width));
    put32(at, quint32(height)); // positive: rows bottom-up
    put16(at, 1);               // planes
    put16(at, 24);              // bits per pixel
    put32(at, 0);               // no compression
    put32(at, rowBytes * quint32(height));
    put32(at, quint32(image.dotsPerMeterX() ? image.dotsPerMeterX() : kDefaultDotsPerMeter));
    put32(at, quint32(image.dotsPerMeterY() ? image.dotsPerMeterY() : kDefaultDotsPerMeter));
    put32(at, 0); // colours used: no table
    put32(at, 0); // important colours
    writeWhole(device, QByteArrayView(header, sizeof header), fileName);

    // RGB32 is blue, green, red and an unused byte, the BMP's order: each
    // pixel is stored whole, its unused byte overwritten by the next pixel,
    // the last one's by the padding (or in the byte of room after the row).
    const std::size_t pixelBytes = std::size_t(width) * 3;
    std::vector<uchar> row(rowBytes + 1, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = row.data();
        for (int x = 0; x < width; ++x) {
            std::memcpy(out, in + x, 4);
            out += 3;
        }
        std::memset(row.data() + pixelBytes, 0, rowBytes - pixelBytes);
        writeWhole(device, QByteArrayView(row.data(), qsizetype(rowBytes)), fileName);
    }
}

} // namespace qir::exports
