/*
 * Wraps a TrueType face opened through HarfBuzz. The constructor reads the file, sets the font's
 * scale to units per em so that every position comes back in font units, and reads the metrics,
 * the bounding box from the head table and a PDF-safe PostScript name. glyph() and advance()
 * answer lookups against that font. subset() builds a new font holding only the given glyphs, at
 * their original ids. The HarfBuzz objects live in Handles and are freed with the object.
 */
#include "formats/PdfFontFile.h"

#include "core/Error.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

namespace qir::exports {
namespace {

// Makes unique_ptr call the matching HarfBuzz destroy function for each handle type.
template <typename T, void (*Destroy)(T*)> struct HbDeleter {
    void operator()(T* p) const { Destroy(p); }
};
using BlobPtr = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using FacePtr = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using FontPtr = std::unique_ptr<hb_font_t, HbDeleter<hb_font_t, hb_font_destroy>>;
using InputPtr =
    std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;

// A metric the font lacks stays at 0, because the call's result is ignored.
int metric(hb_font_t* font, hb_ot_metrics_tag_t tag) {
    hb_position_t value = 0;
    hb_ot_metrics_get_position(font, tag, &value);
    return value;
}

// Reads a signed 16-bit big-endian value: bytes 0xFF 0x38 give -200.
qint16 bigEndian16(const char* p) {
    return static_cast<qint16>((static_cast<unsigned char>(p[0]) << 8) |
                               static_cast<unsigned char>(p[1]));
}

// PDF names take no blanks or delimiters.
QByteArray nameSafe(QByteArray name) {
    // Bytes at 128 and above become '-' whether char is signed (they are then at most ' ') or
    // unsigned (then at least 127).
    for (char& c : name) {
        if (c <= ' ' || c >= 127 || QByteArrayView("()<>[]{}/%#").contains(c))
            c = '-';
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

} // namespace

// Members are destroyed in reverse order: font, then face, then the blob the face reads from.
struct PdfFontFile::Handles {
    BlobPtr blob;
    FacePtr face;
    FontPtr font;
};

PdfFontFile::PdfFontFile(const QString& file, int faceIndex)
    : hb_(std::make_unique<Handles>()), file_(file) {
    // The path goes to HarfBuzz in the local 8-bit encoding. A file that cannot be opened gives a
    // null blob.
    hb_->blob.reset(hb_blob_create_from_file_or_fail(file.toLocal8Bit().constData()));
    if (!hb_->blob)
        throw Error(QStringLiteral("Font file %1 cannot be read").arg(file));
    hb_->face.reset(hb_face_create(hb_->blob.get(), static_cast<unsigned>(faceIndex)));
    hb_->font.reset(hb_font_create(hb_->face.get()));
    const unsigned upem = hb_face_get_upem(hb_->face.get());
    // A face built from data that is not a font has no glyphs or a zero em size. Both are treated
    // as an unreadable file, which also keeps later divisions by unitsPerEm safe.
    if (hb_face_get_glyph_count(hb_->face.get()) == 0 || upem == 0)
        throw Error(QStringLiteral("Font file %1 cannot be read").arg(file));
    // Font units throughout: scale = units per em.
    hb_font_set_scale(hb_->font.get(), static_cast<int>(upem), static_cast<int>(upem));

    hb_font_t* font = hb_->font.get();
    metrics_.unitsPerEm = static_cast<int>(upem);
    metrics_.ascender = metric(font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    metrics_.descender = metric(font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    metrics_.capHeight = metric(font, HB_OT_METRICS_TAG_CAP_HEIGHT);
    // A font without a cap height falls back to the ascender.
    if (metrics_.capHeight == 0)
        metrics_.capHeight = metrics_.ascender;
    metrics_.underlineOffset = metric(font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
    metrics_.underlineSize = metric(font, HB_OT_METRICS_TAG_UNDERLINE_SIZE);
    metrics_.strikeoutOffset = metric(font, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET);
    metrics_.strikeoutSize = metric(font, HB_OT_METRICS_TAG_STRIKEOUT_SIZE);
    metrics_.italicAngle = hb_style_get_value(font, HB_STYLE_TAG_SLANT_ANGLE);

    BlobPtr head(hb_face_reference_table(hb_->face.get(), HB_TAG('h', 'e', 'a', 'd')));
    unsigned length = 0;
    const char* data = hb_blob_get_data(head.get(), &length);
    // In the head table, xMin, yMin, xMax and yMax sit at bytes 36 to 43. A table shorter than 44
    // bytes leaves the box at zeros.
    if (length >= 44) {
        metrics_.xMin = bigEndian16(data + 36);
        metrics_.yMin = bigEndian16(data + 38);
        metrics_.xMax = bigEndian16(data + 40);
        metrics_.yMax = bigEndian16(data + 42);
    }

    // The call writes at most 127 bytes plus a terminating zero. A font without a PostScript name
    // leaves the buffer empty, and nameSafe then gives "Font".
    char name[128] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(hb_->face.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size,
                        name);
    postScriptName_ = nameSafe(QByteArray(name));
}

PdfFontFile::~PdfFontFile() = default;

unsigned PdfFontFile::glyph(char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    // A character with no nominal glyph maps to glyph 0, so callers cannot tell a missing
    // character from glyph 0 itself.
    if (!hb_font_get_nominal_glyph(hb_->font.get(), codePoint, &glyph))
        return 0;
    return glyph;
}

int PdfFontFile::advance(unsigned glyph) const {
    return hb_font_get_glyph_h_advance(hb_->font.get(), glyph);
}

QByteArray PdfFontFile::subset(const std::vector<unsigned>& glyphs) const {
    InputPtr input(hb_subset_input_create_or_fail());
    if (!input)
        throw Error(QStringLiteral("Font file %1 cannot be embedded").arg(file_));
    hb_set_t* glyphSet = hb_subset_input_glyph_set(input.get());
    // Glyph 0 is always kept, so readers have a missing glyph to draw.
    hb_set_add(glyphSet, 0);
    for (const unsigned glyph : glyphs)
        hb_set_add(glyphSet, glyph);
    // Page content names glyphs by their ids in the whole font.
    hb_subset_input_set_flags(input.get(),
                              HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    // Keeping glyph ids means glyph numbers already written into page content stay valid in the
    // subset. The glyphs left out become empty slots.
    FacePtr subsetFace(hb_subset_or_fail(hb_->face.get(), input.get()));
    if (!subsetFace)
        throw Error(QStringLiteral("Font file %1 cannot be embedded").arg(file_));
    BlobPtr blob(hb_face_reference_blob(subsetFace.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    // An empty result counts as failure, like a null face.
    if (length == 0)
        throw Error(QStringLiteral("Font file %1 cannot be embedded").arg(file_));
    return QByteArray(data, static_cast<qsizetype>(length));
}

} // namespace qir::exports
