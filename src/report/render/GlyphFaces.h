#pragma once

#include <QRawFont>
#include <QString>
#include <map>
#include <utility>

// The toolkit's faces that draw the glyphs of measured fonts. A raw font
// belongs to the thread that made it: every thread that draws text keeps
// GlyphFaces of its own, and lets go of them before it ends.
namespace qir::report {

class MeasuredFont;

// Which face draws a measured font: everything needed to make it again on
// another thread, held by value.
struct GlyphFace {
    QString family; // the family the measured font resolved to
    QString file;
    int pixelHeight = 0; // 600-dpi units
    bool bold = false;
    bool italic = false;

    static GlyphFace of(const MeasuredFont& font);
};

class GlyphFaces {
public:
    // Made on first use. Throws FontError when the face cannot be drawn.
    const QRawFont& face(const GlyphFace& face);

private:
    std::map<std::pair<QString, int>, QRawFont> faces_; // by file and pixel height
};

} // namespace qir::report
