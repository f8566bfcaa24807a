#include "report/render/GlyphFaces.h"

#include "report/template/ReportError.h"
#include "report/text/TextMeasurer.h"

#include <QFont>

namespace qir::report {

GlyphFace GlyphFace::of(const MeasuredFont& font) {
    return {font.resolvedFamily(), font.file(), font.pixelHeight(), font.bold(), font.italic()};
}

// The glyphs come from the font database's own face of the measured family
// (a face loaded from file data would reach PDF files as outlines without
// text). Positions are ours, so the toolkit's rounding of advances does not
// matter; the 600-dpi pixel height is a whole number.
const QRawFont& GlyphFaces::face(const GlyphFace& face) {
    auto key = std::make_pair(face.file, face.pixelHeight);
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        QFont qfont(face.family);
        qfont.setPixelSize(face.pixelHeight);
        qfont.setBold(face.bold);
        qfont.setItalic(face.italic);
        qfont.setHintingPreference(QFont::PreferNoHinting);
        qfont.setStyleStrategy(QFont::NoFontMerging);
        QRawFont raw = QRawFont::fromFont(qfont);
        if (!raw.isValid() || raw.familyName() != face.family)
            raw = QRawFont(face.file, face.pixelHeight, QFont::PreferNoHinting);
        if (!raw.isValid())
            throw FontError(QStringLiteral("Font file %1 cannot be drawn").arg(face.file));
        it = faces_.emplace(std::move(key), raw).first;
    }
    return it->second;
}

} // namespace qir::report
