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
    // The string table: the code of each string by the code of the string
    // one pixel shorter and that pixel, hashed. One probe finds most
    // strings, where a list of a code's longer strings is walked, and small
    // enough to stay in the processor's cache, where a table indexed by code
    // and pixel would not.
    class StringTable {
    public:
        // Where the string `prefix` + `pixel` is, or would be added.
        std::size_t find(int prefix, uint8_t pixel) const {
            const uint32_t key = keyOf(prefix, pixel);
            std::size_t slot = (key * 2654435761u) >> (32 - kBits);
            while (keys_[slot] != key && keys_[slot] >> kStringBits == generation_)
                slot = (slot + 1) & (kSlots - 1);
            return slot;
        }
        // The code at `slot` from find(), 0 when the string is not there (no
        // string is code 0).
        int codeAt(std::size_t slot) const {
            return keys_[slot] >> kStringBits == generation_ ? codes_[slot] : 0;
        }
        void add(std::size_t slot, int prefix, uint8_t pixel, uint16_t code) {
            keys_[slot] = keyOf(prefix, pixel);
            codes_[slot] = code;
        }
        // Empties the table: entries of earlier generations count as free.
        void forgetAll() {
            if (++generation_ == 1u << (32 - kStringBits)) {
                keys_.fill(0);
                generation_ = 1;
            }
        }

    private:
        static constexpr int kBits = 13; // twice the codes: probes stay short
        static constexpr std::size_t kSlots = std::size_t(1) << kBits;
        static constexpr int kStringBits = 20; // a 12-bit code and an 8-bit pixel
        uint32_t keyOf(int prefix, uint8_t pixel) const {
            return generation_ << kStringBits | uint32_t(prefix) << 8 | pixel;
        }
        std::array<uint32_t, kSlots> keys_{}; // generation, prefix and pixel
        std::array<uint16_t, kSlots> codes_{};
        uint32_t generation_ = 0; // 0 never holds a string
    };
    StringTable strings_;
    // Pages are mostly runs of one colour: runs_[p][k - 2] is the code of
    // pixel p repeated k times, so a run is matched in one step.
    std::array<std::vector<uint16_t>, 256> runs_;
};

} // namespace qir::exports
