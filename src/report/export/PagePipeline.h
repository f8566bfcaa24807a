#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <functional>

namespace qir::exports {

// Pictures of pages exported one after the other, in two stages that
// overlap: pages are drawn on the calling thread (fonts and the report stay
// on their own thread) while workers encode the pages drawn before, up to
// `encoders` pages at once, each on a worker of its own. `encoders` + 1
// pictures are in use at any time, whatever the number of pages.
//
// `draw` runs on the calling thread; `encode` on a worker, once per page;
// `finish` runs on the calling thread, in page order, once the page is
// encoded (file writes and progress belong there). `slot` (0 to
// `encoders`) names the picture a page is drawn into: no two pages in
// flight share one, so what a stage keeps per slot is the page's own from
// its encoding to its finish. An exception from any stage stops the run
// after the workers are done and reaches the caller as it was thrown.
void exportPagesPipelined(
    std::size_t pageCount, std::size_t encoders,
    const std::function<void(QImage& canvas, std::size_t page)>& draw,
    const std::function<void(const QImage& canvas, std::size_t page, std::size_t slot)>& encode,
    const std::function<void(std::size_t page, std::size_t slot)>& finish);

// How many pages to encode at once for pictures of `size`: one per
// processor core (a few at most), fewer where the pictures in flight would
// take more memory than a page export should (large pictures at high
// resolutions).
std::size_t pageEncodersFor(QSize size);

} // namespace qir::exports
