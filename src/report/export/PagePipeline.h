#pragma once

#include <QImage>

#include <cstddef>
#include <functional>

namespace qir::exports {

// Pictures of pages exported one after the other, in two stages that
// overlap: page i is drawn on the calling thread (fonts and the report stay
// on their own thread) while a worker encodes page i - 1. Two pictures are
// in use at any time, whatever the number of pages.
//
// `draw` runs on the calling thread, `encode` on the worker, one page at a
// time and in order; `finish` runs on the calling thread, in page order,
// once the page is encoded (file writes and progress belong there). An
// exception from any stage stops the run after the worker is done and
// reaches the caller as it was thrown.
void exportPagesPipelined(std::size_t pageCount,
                          const std::function<void(QImage& canvas, std::size_t page)>& draw,
                          const std::function<void(const QImage& canvas, std::size_t page)>& encode,
                          const std::function<void(std::size_t page)>& finish);

} // namespace qir::exports
