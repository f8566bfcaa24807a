#include "report/export/GifEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace qir::exports {
namespace {

constexpr int kMaxCode = 4095;                // the last code of 12 bits
constexpr qsizetype kCubeColours = 6 * 6 * 6; // Qt's reduced palette
constexpr std::size_t kColourLimit = 256;     // Qt reduces a picture of more colours

// giflib's colour map size: the smallest power of two (2 at least) that
// holds every colour, and its bits.
int bitsFor(std::size_t colours) {
    int bits = 1;
    while ((std::size_t(1) << bits) < colours)
        ++bits;
    return bits;
}

// The end of the run of `value` that starts at `from`, at most `stop`;
// eight pixels compared at a time.
const uint8_t* endOfRun(const uint8_t* from, const uint8_t* stop, uint8_t value) {
    const uint64_t pattern = 0x0101010101010101ull * value;
    while (stop - from >= 8) {
        uint64_t word;
        std::memcpy(&word, from, sizeof word);
        if (const uint64_t differ = word ^ pattern; differ != 0)
            return from + (std::countr_zero(differ) / 8); // little-endian: the first byte is lowest
        from += 8;
    }
    while (from != stop && *from == value)
        ++from;
    return from;
}

void put16(QByteArray& out, int value) {
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Packs codes of growing width into bytes, least significant bit first.
class CodeWriter {
public:
    explicit CodeWriter(QByteArray& bytes) : bytes_(bytes) {}
    void put(int code, int bits) {
        word_ |= uint64_t(code) << filled_;
        filled_ += bits;
        while (filled_ >= 8) {
            bytes_.append(char(word_ & 0xff));
            word_ >>= 8;
            filled_ -= 8;
        }
    }
    void flush() {
        if (filled_ > 0)
            bytes_.append(char(word_ & 0xff));
        word_ = 0;
        filled_ = 0;
    }

private:
    QByteArray& bytes_;
    uint64_t word_ = 0;
    int filled_ = 0;
};

} // namespace

bool GifEncoder::indexExactColours(const QImage& image) {
    // Open addressing over the colours met so far, looked up once for each
    // run of one colour.
    constexpr std::size_t kSlots = 1024;
    std::array<QRgb, kSlots> keys{};
    std::array<uint8_t, kSlots> indices{};
    std::array<bool, kSlots> used{};
    palette_.clear();
    uint8_t* out = pixels_.data();
    for (int y = 0; y < height_; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width_;) {
            const QRgb colour = in[x] | 0xff000000u;
            std::size_t slot = (colour * 2654435761u) >> 22; // 10 bits
            while (used[slot] && keys[slot] != colour)
                slot = (slot + 1) % kSlots;
            if (!used[slot]) {
                if (palette_.size() == kColourLimit)
                    return false;
                used[slot] = true;
                keys[slot] = colour;
                indices[slot] = uint8_t(palette_.size());
                palette_.push_back(colour);
            }
            int same = x + 1;
            while (same < width_ && (in[same] | 0xff000000u) == colour)
                ++same;
            std::memset(out, indices[slot], std::size_t(same - x));
            out += same - x;
            x = same;
        }
    }
    return true;
}

void GifEncoder::indexWithQt(const QImage& image, bool coloursCounted) {
    // Qt counts the colours first, as indexExactColours did: after a count
    // that found more than 256, the dithering it then does is asked for at
    // once, and the table's places past the colour cube keep the first 256
    // colours found, as Qt's own count leaves them.
    const bool skipCount = coloursCounted && palette_.size() == kColourLimit;
    const QImage indexed = image.convertToFormat(
        QImage::Format_Indexed8, Qt::AutoColor | (skipCount ? Qt::PreferDither : Qt::AvoidDither));
    const QList<QRgb> table = indexed.colorTable();
    if (skipCount) {
        for (qsizetype i = 0; i < table.size(); ++i) {
            if (i >= kCubeColours)
                break;
            palette_[std::size_t(i)] = table[i];
        }
    } else {
        palette_.assign(table.begin(), table.end());
    }
    for (int y = 0; y < height_; ++y) {
        const uchar* line = indexed.constScanLine(y);
        std::copy(line, line + width_, pixels_.begin() + std::ptrdiff_t(y) * width_);
    }
}

void GifEncoder::encode(const QImage& image, QByteArray& out) {
    width_ = image.width();
    height_ = image.height();
    pixels_.resize(std::size_t(width_) * std::size_t(height_));
    if (image.format() != QImage::Format_RGB32)
        indexWithQt(image, false);
    else if (!indexExactColours(image))
        indexWithQt(image, true);

    const int bits = bitsFor(std::max<std::size_t>(palette_.size(), 2));
    const int mapSize = 1 << bits;
    out.clear();
    out.append("GIF87a", 6);
    put16(out, width_);
    put16(out, height_);
    out.append(char(0x80 | (7 << 4) | (bits - 1))); // a global map, 8 bits of colour
    out.append(char(0));                            // background colour
    out.append(char(0));                            // no aspect ratio
    for (int i = 0; i < mapSize; ++i) {
        const QRgb c = i < int(palette_.size()) ? palette_[std::size_t(i)] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(',');
    put16(out, 0);
    put16(out, 0);
    put16(out, width_);
    put16(out, height_);
    out.append(char(0)); // no local map, not interlaced
    const int codeSize = std::max(2, bits);
    out.append(char(codeSize));
    compress(out, codeSize);
    out.append(';');
}

void GifEncoder::compress(QByteArray& out, int codeSize) {
    const int clearCode = 1 << codeSize;
    const int endCode = clearCode + 1;
    int nextCode = endCode + 1;
    int codeBits = codeSize + 1;
    int codeLimit = 1 << codeBits;

    QByteArray stream;
    stream.reserve(qsizetype(pixels_.size() / 8 + 64));
    CodeWriter writer(stream);
    // A code one bit wider follows once the table has outgrown the width.
    const auto putCode = [&](int code) {
        writer.put(code, codeBits);
        if (nextCode >= codeLimit && code <= kMaxCode)
            codeLimit = 1 << ++codeBits;
    };
    strings_.forgetAll();

    const auto forgetRuns = [&] {
        for (std::vector<uint16_t>& run : runs_)
            run.clear();
    };
    forgetRuns();

    putCode(clearCode);
    const uint8_t* pixel = pixels_.data();
    const uint8_t* const end = pixel + pixels_.size();
    int current = *pixel++;
    // While the string matched so far is one colour repeated, the longest
    // such string in the table is reached at once: matching pixel by pixel
    // would walk the same strings.
    uint8_t runPixel = uint8_t(current);
    std::size_t runLength = 1;
    bool oneColour = true;
    while (pixel != end) {
        if (oneColour) {
            const std::vector<uint16_t>& run = runs_[runPixel];
            const std::size_t longest = run.size() + 1;
            if (runLength < longest) {
                const uint8_t* const stop =
                    pixel +
                    std::min<std::ptrdiff_t>(std::ptrdiff_t(longest - runLength), end - pixel);
                const uint8_t* const same = endOfRun(pixel, stop, runPixel);
                if (same != pixel) {
                    runLength += std::size_t(same - pixel);
                    current = run[runLength - 2];
                    pixel = same;
                    if (pixel == end)
                        break;
                }
            }
        }
        const uint8_t next = *pixel++;
        const std::size_t slot = strings_.find(current, next);
        if (const int child = strings_.codeAt(slot); child != 0) {
            current = child;
            if (next == runPixel)
                ++runLength;
            else
                oneColour = false;
            continue;
        }
        putCode(current);
        const int prefix = current;
        current = next;
        if (nextCode >= kMaxCode) {
            putCode(clearCode);
            nextCode = endCode + 1;
            codeBits = codeSize + 1;
            codeLimit = 1 << codeBits;
            strings_.forgetAll();
            forgetRuns();
        } else {
            const auto code = uint16_t(nextCode++);
            strings_.add(slot, prefix, next, code);
            if (oneColour && next == runPixel && runs_[runPixel].size() + 1 == runLength)
                runs_[runPixel].push_back(code);
        }
        runPixel = next;
        runLength = 1;
        oneColour = true;
    }
    putCode(current);
    putCode(endCode);
    writer.flush();

    // Sub-blocks of at most 255 bytes, each after its length, and an empty
    // block to end the data.
    for (qsizetype at = 0; at < stream.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, stream.size() - at);
        out.append(char(n));
        out.append(stream.constData() + at, n);
    }
    out.append(char(0));
}

} // namespace qir::exports
