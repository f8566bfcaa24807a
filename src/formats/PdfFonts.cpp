/*
 * Embeds the TrueType fonts a PDF uses, as Type 0 fonts with Identity-H encoding. PdfFonts hands
 * out one PdfEmbeddedFont per file and face, reserving each font's object number on first request
 * so that pages can refer to it before it exists. While pages are drawn, use() maps characters to
 * glyph ids and records which glyphs were used and the text behind each one. writeAll() must run
 * before the writer's finish(). It writes, for each font, the Type 0 object, its CID font,
 * descriptor, subset program and ToUnicode map.
 */
#include "formats/PdfFonts.h"

#include "formats/PdfFileWriter.h"
#include "formats/PdfStreamCompression.h"

#include <QCryptographicHash>
#include <cmath>

namespace qir::exports {
namespace {

// Marks a BMP code point whose glyph has not been looked up yet. Glyph ids never reach this value.
constexpr unsigned kUnknown = ~0u;

// Six capitals before the name mark a subset; they differ between subsets
// of one font so that readers never mix them up.
QByteArray subsetTag(const std::vector<unsigned>& glyphs) {
    // Hashes the raw bytes of the sorted glyph ids, so the same glyph set always yields the same
    // tag. Each of the first six digest bytes, taken mod 26, picks one letter.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(glyphs.data()),
                       static_cast<qsizetype>(glyphs.size() * sizeof(unsigned))),
        QCryptographicHash::Md5);
    QByteArray tag(6, 'A');
    // Each letter ranges from 'A' to 'Z'.
    for (int i = 0; i < 6; ++i)
        tag[i] = static_cast<char>('A' + static_cast<unsigned char>(digest[i]) % 26);
    return tag;
}

void appendHex4(QByteArray& out, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    const char hex[4] = {digits[(value >> 12) & 15], digits[(value >> 8) & 15],
                         digits[(value >> 4) & 15], digits[value & 15]};
    out.append(hex, 4);
}

// Code points above the BMP become a surrogate pair. U+1F600 gives v = 0xF600, so D83D and DE00
// are written.
void appendUtf16Hex(QByteArray& out, char32_t codePoint) {
    if (codePoint >= 0x10000) {
        const char32_t v = codePoint - 0x10000;
        appendHex4(out, 0xD800 + (v >> 10));
        appendHex4(out, 0xDC00 + (v & 0x3FF));
    } else {
        appendHex4(out, codePoint);
    }
}

QByteArray toUnicodeCMap(const std::vector<std::pair<unsigned, char32_t>>& mapped) {
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries a section.
    for (std::size_t from = 0; from < mapped.size(); from += 100) {
        // With 250 mappings the sections hold 100, 100 and 50 entries.
        const std::size_t to = std::min(mapped.size(), from + 100);
        cmap += QByteArray::number(static_cast<qulonglong>(to - from)) + " beginbfchar\n";
        for (std::size_t i = from; i < to; ++i) {
            cmap += '<';
            appendHex4(cmap, mapped[i].first);
            cmap += "> <";
            appendUtf16Hex(cmap, mapped[i].second);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

} // namespace

// glyphOfBmp_ caches a lookup for each of the 65536 BMP code points and starts out all unknown.
// Code points beyond the BMP are looked up every time.
PdfEmbeddedFont::PdfEmbeddedFont(const QString& file, int faceIndex, QByteArray resourceName,
                                 int objectNumber)
    : file_(file, faceIndex), resourceName_(std::move(resourceName)), objectNumber_(objectNumber),
      glyphOfBmp_(65536, kUnknown) {}

// Returns the glyph to draw for codePoint, which is 0 for a character the font lacks.
unsigned PdfEmbeddedFont::use(char32_t codePoint) {
    unsigned glyph = codePoint < 65536 ? glyphOfBmp_[codePoint] : kUnknown;
    if (glyph == kUnknown) {
        glyph = file_.glyph(codePoint);
        if (codePoint < 65536)
            glyphOfBmp_[codePoint] = glyph;
    }
    // Glyph 0 is never recorded. The subset keeps it anyway, and no ToUnicode entry is made for
    // it.
    if (glyph != 0) {
        if (glyph >= textOfGlyph_.size())
            textOfGlyph_.resize(glyph + 1, 0);
        // When several characters share a glyph, the first one used is kept as its text.
        if (textOfGlyph_[glyph] == 0)
            textOfGlyph_[glyph] = codePoint;
    }
    return glyph;
}

double PdfEmbeddedFont::width(unsigned glyph) const {
    const double exact = file_.advance(glyph) * 1000.0 / file_.metrics().unitsPerEm;
    // Widths are given per 1000 em units. An advance of 1229 with 2048 units per em gives
    // 600.09765625, kept as 600.098. Rounding here makes the width that is measured match the one
    // written.
    return std::round(exact * 1000.0) / 1000.0; // as appendNumber writes it
}

void PdfEmbeddedFont::write(PdfFileWriter& out) const {
    std::vector<unsigned> glyphs;
    std::vector<std::pair<unsigned, char32_t>> mapped;
    // Glyph ids come out ascending, which the width runs and the subset tag rely on.
    for (unsigned g = 0; g < textOfGlyph_.size(); ++g) {
        if (textOfGlyph_[g] != 0) {
            glyphs.push_back(g);
            mapped.emplace_back(g, textOfGlyph_[g]);
        }
    }
    // The same tagged name is used by the Type 0 font, the CID font and the descriptor.
    const QByteArray baseFont = subsetTag(glyphs) + '+' + file_.postScriptName();
    // Four numbers are reserved here, and each is written before this method returns, as the
    // writer's finish() requires.
    const int descendant = out.reserve();
    const int descriptor = out.reserve();
    const int fontFile = out.reserve();
    const int toUnicode = out.reserve();
    const auto ref = [](int number) { return QByteArray::number(number) + " 0 R"; };

    // objectNumber_ was reserved by PdfFonts::font, so pages may already refer to it.
    out.writeObject(objectNumber_, "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont +
                                       " /Encoding /Identity-H /DescendantFonts [" +
                                       ref(descendant) + "] /ToUnicode " + ref(toUnicode) + " >>");

    QByteArray widths = "[";
    // Consecutive ids share one bracket. Glyphs 3, 4, 5 and 9 give "3 [w3 w4 w5]" followed by "9
    // [w9]".
    for (std::size_t i = 0; i < glyphs.size();) {
        std::size_t run = i + 1;
        while (run < glyphs.size() && glyphs[run] == glyphs[run - 1] + 1)
            ++run;
        appendNumber(widths, glyphs[i]);
        widths += " [";
        for (std::size_t k = i; k < run; ++k) {
            if (k > i)
                widths += ' ';
            appendNumber(widths, width(glyphs[k]));
        }
        widths += "]\n";
        i = run;
    }
    widths += ']';
    out.writeObject(descendant,
                    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseFont +
                        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                        " /FontDescriptor " +
                        ref(descriptor) + " /CIDToGIDMap /Identity /W " + widths + " >>");

    const PdfFontMetrics& m = file_.metrics();
    const auto scaled = [&](int units) {
        QByteArray text;
        // Font units are scaled to the 1000-unit space and rounded to whole numbers. An ascender
        // of 1854 with 2048 units per em gives 905.
        appendNumber(text, std::round(units * 1000.0 / m.unitsPerEm));
        return text;
    };
    QByteArray angle;
    appendNumber(angle, m.italicAngle);
    // Flags: non-symbolic (32), italic (64) when slanted.
    const int flags = 32 | (m.italicAngle != 0 ? 64 : 0);
    out.writeObject(descriptor, "<< /Type /FontDescriptor /FontName /" + baseFont + " /Flags " +
                                    QByteArray::number(flags) + " /FontBBox [" + scaled(m.xMin) +
                                    ' ' + scaled(m.yMin) + ' ' + scaled(m.xMax) + ' ' +
                                    scaled(m.yMax) + "] /ItalicAngle " + angle + " /Ascent " +
                                    scaled(m.ascender) + " /Descent " + scaled(m.descender) +
                                    " /CapHeight " + scaled(m.capHeight) +
                                    " /StemV 80 /FontFile2 " + ref(fontFile) + " >>");

    // /Length1 is the size of the font program before compression, which the stream's own /Length
    // does not give.
    const QByteArray program = file_.subset(glyphs);
    out.writeStream(fontFile, "/Filter /FlateDecode /Length1 " + QByteArray::number(program.size()),
                    deflated(program));
    out.writeStream(toUnicode, "/Filter /FlateDecode", deflated(toUnicodeCMap(mapped)));
}

PdfEmbeddedFont& PdfFonts::font(const void* identity, const QString& file, int faceIndex) {
    // Repeat calls with the same identity skip the search. A new identity still finds an existing
    // font by file and face.
    if (identity == lastIdentity_)
        return *last_;
    PdfEmbeddedFont* found = nullptr;
    // Each file and face appears at most once, because an entry is added only when none matches.
    for (const Entry& entry : fonts_) {
        if (entry.faceIndex == faceIndex && entry.file == file)
            found = entry.font.get();
    }
    if (!found) {
        // Resource names follow the order of creation: F1, F2 and so on.
        const QByteArray name = "F" + QByteArray::number(fonts_.size() + 1);
        auto font = std::make_unique<PdfEmbeddedFont>(file, faceIndex, name, out_.reserve());
        found = font.get();
        fonts_.push_back({file, faceIndex, std::move(font)});
    }
    lastIdentity_ = identity;
    last_ = found;
    return *found;
}

QByteArray PdfFonts::fontResources() const {
    QByteArray dict = "<<";
    for (const Entry& entry : fonts_)
        dict += " /" + entry.font->resourceName() + ' ' +
                QByteArray::number(entry.font->objectNumber()) + " 0 R";
    return dict + " >>";
}

// Called after all pages are drawn, once the used glyphs are final, and before the writer's
// finish(), which rejects reserved objects left unwritten.
void PdfFonts::writeAll() const {
    for (const Entry& entry : fonts_)
        entry.font->write(out_);
}

} // namespace qir::exports
