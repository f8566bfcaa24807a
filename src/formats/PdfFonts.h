#pragma once

#include "formats/PdfFontFile.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The fonts of a PDF being written: each face the pages use, embedded once
// at the end as a subset of the glyphs shown (Type 0 font, Identity-H
// encoding, glyph ids as character ids) with a ToUnicode map so that text
// can be searched and copied.
namespace qir::exports {

class PdfFileWriter;

class PdfEmbeddedFont {
public:
    PdfEmbeddedFont(const QString& file, int faceIndex, QByteArray resourceName, int objectNumber);

    const QByteArray& resourceName() const { return resourceName_; }
    int objectNumber() const { return objectNumber_; }
    const PdfFontMetrics& metrics() const { return file_.metrics(); }

    // The glyph that shows `codePoint`, remembered for the subset and the
    // ToUnicode map.
    unsigned use(char32_t codePoint);
    // The advance of `glyph` in thousandths of the font size, as the font's
    // width array states it.
    double width(unsigned glyph) const;

    void write(PdfFileWriter& out) const;

private:
    PdfFontFile file_;
    QByteArray resourceName_;
    int objectNumber_;
    std::vector<unsigned> glyphOfBmp_;  // by UTF-16 code unit; kUnknown until asked
    std::vector<char32_t> textOfGlyph_; // by glyph id; 0: unused
};

class PdfFonts {
public:
    explicit PdfFonts(PdfFileWriter& out) : out_(out) {}

    // The face `faceIndex` of `file`; `identity` is the caller's own handle
    // for that face, the same on every call while these fonts live, so that
    // a run of text in one face finds it without comparing names.
    PdfEmbeddedFont& font(const void* identity, const QString& file, int faceIndex);
    // The /Font entries of the pages' shared resources.
    QByteArray fontResources() const;
    void writeAll() const;

private:
    PdfFileWriter& out_;
    struct Entry {
        QString file;
        int faceIndex;
        std::unique_ptr<PdfEmbeddedFont> font;
    };
    std::vector<Entry> fonts_;
    const void* lastIdentity_ = nullptr;
    PdfEmbeddedFont* last_ = nullptr;
};

} // namespace qir::exports
