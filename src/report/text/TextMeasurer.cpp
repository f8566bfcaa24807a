/*
 * Resolves a template font to a font file through fontconfig and reads its advances with FreeType.
 * TextMeasurer::font builds a pattern from family, weight and slant. It accepts the match only
 * when the family is the asked one or a metric-compatible one, and the real weight and slant
 * agree. It then opens the face and caches it under name, rounded pixel height, bold and italic.
 * MeasuredFont::advance fills a per-code-unit table on first use, and measure copies those
 * advances plus character spacing into the measurer's shared buffer.
 */
#include "report/text/TextMeasurer.h"

#include "report/template/ReportError.h"
#include "report/template/ReportUnits.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>

namespace qir::report {
namespace {

// Lets unique_ptr release fontconfig patterns on every exit, including the throws in
// TextMeasurer::font.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Families the platform's fonts are replaced by: same advances, glyph for
// glyph. A family not listed must be installed under its own name.
const QStringList& metricCompatibleFamilies(const QString& family) {
    // Each group lists the families accepted for any name of that group; e.g. asking for Helvetica
    // accepts a match named Arial, Liberation Sans or Arimo.
    static const QStringList sans{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Arimo")};
    static const QStringList serif{QStringLiteral("Times New Roman"),
                                   QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")};
    static const QStringList mono{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                  QStringLiteral("Cousine")};
    // The lists are returned by reference, so all of them are static; an unknown family gets the
    // empty list.
    static const QStringList none;
    const auto is = [&](const char* name) {
        return family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Arial") || is("Helvetica") || is("Liberation Sans") || is("Arimo"))
        return sans;
    if (is("Times New Roman") || is("Times") || is("Liberation Serif") || is("Tinos"))
        return serif;
    if (is("Courier New") || is("Courier") || is("Liberation Mono") || is("Cousine"))
        return mono;
    return none;
}

// An unlisted family must match the found family by name, ignoring case; a listed one may resolve
// to any member of its group.
bool familyAccepted(const QString& asked, const QString& found) {
    const QStringList& compatible = metricCompatibleFamilies(asked);
    if (compatible.isEmpty())
        return asked.compare(found, Qt::CaseInsensitive) == 0;
    return compatible.contains(found, Qt::CaseInsensitive);
}

} // namespace

// Starts FreeType and fontconfig when the measurer is built; a failure throws FontError, so no
// measurer exists without both.
struct TextMeasurer::Library {
    FT_Library ft = nullptr;
    Library() {
        if (FT_Init_FreeType(&ft) != 0)
            throw FontError(QStringLiteral("The font engine could not be started"));
        if (!FcInit())
            throw FontError(QStringLiteral("The font configuration could not be read"));
    }
    ~Library() { FT_Done_FreeType(ft); }
};

// Owns one FreeType face; fonts_ is declared after library_, so every face is destroyed before
// FT_Done_FreeType runs.
struct MeasuredFont::Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face)
            FT_Done_Face(face);
    }
};

MeasuredFont::~MeasuredFont() = default;

// pixelHeight_ is in 600-dpi device units; dividing by kTextToScreen gives pixels at 96 dpi.
double MeasuredFont::lineTextHeight() const {
    return pixelHeight_ / kTextToScreen;
}

// Reads the unscaled design advance in font units and scales it by pixel height per em; a failed
// read counts as width 0.
double MeasuredFont::computeAdvance(char16_t ch) const {
    FT_UInt glyph = FT_Get_Char_Index(face_->face, ch);
    FT_Fixed units = 0;
    if (FT_Get_Advance(face_->face, glyph, FT_LOAD_NO_SCALE, &units) != 0)
        units = 0;
    return static_cast<double>(units) * unitsToDevice_;
}

// Entries start at −1; the first request computes and stores the advance, and later ones only read
// the mutable table.
double MeasuredFont::advance(char16_t ch) const {
    double& cached = advances_[ch];
    if (cached < 0)
        cached = computeAdvance(ch);
    return cached;
}

// The buffer is allocated once at full size, so measure never reallocates it.
TextMeasurer::TextMeasurer() : library_(std::make_unique<Library>()) {
    buffer_.resize(kBufferSize);
}

TextMeasurer::~TextMeasurer() = default;

const MeasuredFont& TextMeasurer::font(const TbndFont& f) {
    // −(whole points × 600 / 72), rounded: 8 pt gives 67, 9 pt 75, 12 pt 100.
    const int pixelHeight = static_cast<int>(std::lround(f.points() * kTextDpi / 72.0));
    // Template fonts with the same name, rounded height and style share one MeasuredFont; entries
    // are only appended and held by unique_ptr, so returned references stay valid as long as the
    // measurer.
    const FontKey key{f.name, pixelHeight, f.bold, f.italic};
    for (const auto& [known, font] : fonts_) {
        if (known == key)
            return *font;
    }

    PatternPtr pattern(FcPatternCreate());
    const QByteArray family = f.name.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, f.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Configuration substitutions and defaults are applied to the pattern before FcFontMatch,
    // which needs them to match.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));

    const QString style =
        QStringLiteral("%1%2").arg(f.bold ? QStringLiteral(" bold") : QString(),
                                   f.italic ? QStringLiteral(" italic") : QString());
    const auto missing = [&](const QString& found) {
        return FontError(
            QStringLiteral("Font \"%1\"%2 is not installed (the system offers \"%3\"); "
                           "install a metric-compatible font such as Liberation")
                .arg(f.name, style, found));
    };
    // A failed match reports "nothing" as the family offered.
    if (!match)
        throw missing(QStringLiteral("nothing"));
    FcChar8* foundFamily = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetString(match.get(), FC_FAMILY, 0, &foundFamily);
    FcPatternGetString(match.get(), FC_FILE, 0, &file);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
    const QString found =
        foundFamily ? QString::fromUtf8(reinterpret_cast<const char*>(foundFamily)) : QString();
    // A match without a file path, or with a family that is neither the asked one nor a compatible
    // one, is refused.
    if (!file || !familyAccepted(f.name, found))
        throw missing(found);
    // A synthesised bold or slant would not have the real face's advances.
    if ((f.bold && weight < FC_WEIGHT_DEMIBOLD) || (!f.bold && weight >= FC_WEIGHT_DEMIBOLD) ||
        (f.italic != (slant != FC_SLANT_ROMAN)))
        throw missing(found + QStringLiteral(" in another style"));

    auto measured = std::unique_ptr<MeasuredFont>(new MeasuredFont);
    measured->face_ = std::make_unique<MeasuredFont::Face>();
    measured->file_ = QString::fromUtf8(reinterpret_cast<const char*>(file));
    measured->family_ = found;
    measured->faceIndex_ = index;
    measured->pixelHeight_ = pixelHeight;
    measured->bold_ = f.bold;
    measured->italic_ = f.italic;
    // The face is opened only after every check; if reading fails, the font is not added to fonts_
    // and the unique_ptr frees it.
    if (FT_New_Face(library_->ft, reinterpret_cast<const char*>(file), index,
                    &measured->face_->face) != 0)
        throw FontError(QStringLiteral("Font file %1 cannot be read").arg(measured->file_));
    // E.g. pixel height 100 and 2048 units per em give a factor of about 0.0488, so a 1139-unit
    // advance measures about 55.6.
    measured->unitsToDevice_ =
        static_cast<double>(pixelHeight) / measured->face_->face->units_per_EM;
    // One slot for every char16_t value, so any UTF-16 code unit indexes it; the two halves of a
    // surrogate pair are measured separately.
    measured->advances_.assign(65536, -1.0);
    fonts_.emplace_back(key, std::move(measured));
    return *fonts_.back().second;
}

// Returns the shared buffer, whose contents the next call overwrites, so callers must use one
// piece before measuring the next, as wrapParagraph does; charSpacing600 is added to every
// character.
const double* TextMeasurer::measure(const MeasuredFont& font, QStringView text, qsizetype from,
                                    qsizetype count, double charSpacing600) {
    Q_ASSERT(count >= 0 && static_cast<std::size_t>(count) <= kBufferSize);
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16()) + from;
    double* out = buffer_.data();
    for (qsizetype i = 0; i < count; ++i)
        out[i] = font.advance(chars[i]) + charSpacing600;
    return out;
}

} // namespace qir::report
