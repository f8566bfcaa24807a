#pragma once

#include "report/template/TemplateObjects.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// Character advances at 600 dpi from the font file the template's family
// resolves to. Each advance is the unhinted design advance scaled to the
// font's pixel height (no rounding, no kerning), so line breaks do not depend
// on the screen, the printer or the toolkit's own rounding of font sizes.
// Fonts cache their advances as they are first read, unguarded: reports are
// laid out, drawn, printed and exported only on the thread that runs them.
namespace qir::report {

// A font resolved to its file, with its advances at 600 dpi.
class MeasuredFont {
public:
    ~MeasuredFont();
    // Device units at 600 dpi: the em height, −round(points × 600 / 72).
    int pixelHeight() const { return pixelHeight_; }
    // Text height of one line at 96 dpi (10.72 for 8 pt).
    double lineTextHeight() const;
    double advance(char16_t ch) const;
    const QString& file() const { return file_; }
    int faceIndex() const { return faceIndex_; }
    const QString& resolvedFamily() const { return family_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }

private:
    friend class TextMeasurer;
    MeasuredFont() = default;
    double computeAdvance(char16_t ch) const;

    struct Face;
    std::unique_ptr<Face> face_;
    QString file_;
    QString family_;
    int faceIndex_ = 0;
    int pixelHeight_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    double unitsToDevice_ = 0;
    mutable std::vector<double> advances_; // per UTF-16 code unit, −1 until measured
};

class TextMeasurer {
public:
    // Paragraph advances are measured into a reused buffer of this many
    // entries; longer paragraphs are measured in pieces.
    static constexpr std::size_t kBufferSize = 32768;

    TextMeasurer();
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;

    // Throws FontError when the family (or a metric-compatible substitute)
    // is not installed in the asked weight and slant.
    const MeasuredFont& font(const TbndFont& font);

    // Fills the buffer with the advances of text[from, from + count),
    // count <= kBufferSize; returns the buffer.
    const double* measure(const MeasuredFont& font, QStringView text, qsizetype from,
                          qsizetype count, double charSpacing600);

private:
    struct Library;
    std::unique_ptr<Library> library_;
    struct FontKey {
        QString name;
        int pixelHeight;
        bool bold;
        bool italic;
        bool operator==(const FontKey&) const = default;
    };
    // Few fonts per report: a short list beats hashing a key per lookup.
    std::vector<std::pair<FontKey, std::unique_ptr<MeasuredFont>>> fonts_;
    std::vector<double> buffer_;
};

} // namespace qir::report
