/*
 * Draws page pictures into RGB32 images for a picture export, slot by slot. prepare runs on the
 * document's thread and either detaches the page or, when the document returns none, draws the
 * picture right away. draw later paints a detached page on the slot's worker, using glyph faces
 * that this worker creates. leave drops those faces on the same thread.
 */
#include "report/export/PagePictures.h"

#include "core/Error.h"
#include "report/export/ExportDocument.h"
#include "report/render/GlyphFaces.h"

#include <QPainter>
#include <cmath>

namespace qir::exports {

void paintPicture(QImage& image, QSize size, int dpi,
                  const std::function<void(QPainter& painter, const QRectF& target)>& paint) {
    // The image is kept when it already has the right size and format, so a slot reused for later
    // pages does not allocate again.
    if (image.size() != size || image.format() != QImage::Format_RGB32) {
        image = QImage(size, QImage::Format_RGB32);
        if (image.isNull())
            throw Error(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                            .arg(size.width())
                            .arg(size.height()));
    }
    // Resolution is stored as dots per metre: 300 dpi / 0.0254 gives 11811.02, rounded to 11811.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // The image is filled white first, since RGB32 has no alpha and the page paints only its
    // objects.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
}

struct PagePictures::Slot {
    QImage picture;
    QSize size;
    std::unique_ptr<DetachedPage> page;        // null: drawn into the picture already
    std::unique_ptr<report::GlyphFaces> faces; // the worker's, made on its thread
};

PagePictures::PagePictures(const ExportDocument& document, int dpi, std::size_t slotCount)
    : document_(document), dpi_(dpi) {
    for (std::size_t i = 0; i < slotCount; ++i)
        slots_.push_back(std::make_unique<Slot>());
}

PagePictures::~PagePictures() = default;

void PagePictures::prepare(std::size_t slot, int pageIndex, QSize size) {
    Slot& s = *slots_.at(slot);
    s.size = size;
    s.page = document_.detachPage(pageIndex, QRectF(QPointF(0, 0), QSizeF(size)));
    if (!s.page) {
        paintPicture(s.picture, size, dpi_, [&](QPainter& painter, const QRectF& target) {
            document_.render(pageIndex, painter, target);
        });
    }
}

const QImage& PagePictures::draw(std::size_t slot) {
    Slot& s = *slots_.at(slot);
    if (s.page) {
        // Faces are made on the first draw, on the worker's thread, and are kept for the slot's
        // later pages until leave.
        if (!s.faces)
            s.faces = std::make_unique<report::GlyphFaces>();
        paintPicture(s.picture, s.size, dpi_,
                     [&](QPainter& painter, const QRectF&) { s.page->paint(painter, *s.faces); });
        // Dropping the page marks the picture as drawn, so a second draw returns the same image
        // without painting again.
        s.page.reset();
    }
    return s.picture;
}

void PagePictures::leave(std::size_t slot) {
    slots_.at(slot)->faces.reset();
}

} // namespace qir::exports
