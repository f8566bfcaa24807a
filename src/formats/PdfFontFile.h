#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// A TrueType font file as a PDF needs it: glyph ids of characters, advances
// and metrics in font units, and a subset holding only the glyphs a document
// used, at their original ids (so page content can name glyphs before the
// subset is made).
namespace qir::exports {

struct PdfFontMetrics {
    int unitsPerEm = 1000;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0; // the font's bounding box
    int ascender = 0;
    int descender = 0;
    int capHeight = 0;
    double italicAngle = 0;
    int underlineOffset = 0; // below the baseline: negative
    int underlineSize = 0;
    int strikeoutOffset = 0;
    int strikeoutSize = 0;
};

class PdfFontFile {
public:
    // Throws report::FontError when the file cannot be read as a font.
    PdfFontFile(const QString& file, int faceIndex);
    ~PdfFontFile();
    PdfFontFile(const PdfFontFile&) = delete;
    PdfFontFile& operator=(const PdfFontFile&) = delete;

    // 0 (the missing glyph) for a character the font lacks.
    unsigned glyph(char32_t codePoint) const;
    int advance(unsigned glyph) const; // font units
    const PdfFontMetrics& metrics() const { return metrics_; }
    // The PostScript name, usable as a PDF name.
    const QByteArray& postScriptName() const { return postScriptName_; }

    // A TrueType font with `glyphs` (and the missing glyph) at their ids,
    // without hinting. Throws report::FontError when it cannot be made.
    QByteArray subset(const std::vector<unsigned>& glyphs) const;

private:
    struct Handles;
    std::unique_ptr<Handles> hb_;
    QString file_;
    PdfFontMetrics metrics_;
    QByteArray postScriptName_;
};

} // namespace qir::exports
