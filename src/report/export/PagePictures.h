#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace qir::exports {

class DetachedPage;
class ExportDocument;

// The picture of a page at `dpi` dots per inch: `image` made `size` (reused
// when it is so already), white, and `paint` drawing onto it antialiased
// with the page's target rectangle.
void paintPicture(QImage& image, QSize size, int dpi,
                  const std::function<void(QPainter& painter, const QRectF& target)>& paint);

// The pictures of the pages a picture export has in flight, one per slot of
// exportPagesPipelined: a page is made ready on the document's thread and
// drawn on its slot's worker, or drawn on the document's thread when the
// document cannot hand its pages over.
class PagePictures {
public:
    PagePictures(const ExportDocument& document, int dpi, std::size_t slotCount);
    ~PagePictures();
    PagePictures(const PagePictures&) = delete;
    PagePictures& operator=(const PagePictures&) = delete;

    // On the document's thread.
    void prepare(std::size_t slot, int pageIndex, QSize size);
    // On the slot's worker: the page's picture.
    const QImage& draw(std::size_t slot);
    // On the slot's worker as it ends: its fonts go.
    void leave(std::size_t slot);

private:
    struct Slot;
    const ExportDocument& document_;
    int dpi_;
    std::vector<std::unique_ptr<Slot>> slots_;
};

} // namespace qir::exports
