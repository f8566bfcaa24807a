#pragma once

#include "report/render/GlyphFaces.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointF>

class QPainter;

// Draws prepared pages onto any QPainter (images, the preview, a printer) or
// any other page canvas (PDF). Text is laid out at 600 dpi exactly as it was
// measured and scaled to the target, so every target breaks lines at the
// same places.
namespace qir::report {

class PageCanvas;
class TbndPreviewPages;
class TextMeasurer;
struct PreparedObject;
struct MemoTextStyle;

class PageRenderer {
public:
    explicit PageRenderer(TextMeasurer& measurer);

    // Draws page `index` with the paper's top-left corner at `origin`
    // (painter units) and `scale` painter units per pixel at 96 dpi. The
    // page-count macro reads the store's page count at this moment.
    void drawPage(QPainter& painter, const TbndPreviewPages& pages, int index, QPointF origin,
                  double scale, bool paintPaper = true);
    // The same onto `canvas`, whose units the origin and scale are in.
    void drawPage(PageCanvas& canvas, const TbndPreviewPages& pages, int index, QPointF origin,
                  double scale, bool paintPaper = true);

private:
    void drawMemo(PageCanvas& canvas, const PreparedObject& object, const MemoTextStyle& style,
                  QPointF topLeft, double scale, int totalPages);
    void drawLine(PageCanvas& canvas, const PreparedObject& object, QPointF topLeft, double scale);
    void drawPicture(PageCanvas& canvas, const PreparedObject& object, QPointF topLeft,
                     double scale);
    // A picture's file decoded once per renderer.
    const QImage& decoded(const QByteArray& picture);

    TextMeasurer& measurer_;
    GlyphFaces faces_; // the drawing thread's own: a renderer draws on one thread
    QHash<QByteArray, QImage> pictures_;
};

} // namespace qir::report
