#pragma once

#include <QSize>
#include <cstddef>
#include <functional>

namespace qir::exports {

// Pictures of pages exported one after the other, in three stages that
// overlap: the calling thread makes each page ready (`prepare`: whatever
// reads the document, whose report and fonts stay on their thread),
// workers draw and encode the pages made ready before (`work`), up to
// `workers` pages at once, and the calling thread finishes the pages in
// page order (`finish`: what must come in order, progress).
//
// `slot` is page % (workers + 1): no two pages between their prepare and
// their finish share one, so what the stages keep per slot is the page's
// own for that time. Each slot's work runs on one thread of the slot's own
// for the whole run, so what `work` keeps per slot may belong to that
// thread (the fonts it draws with): `leave(slot)`, which must not throw,
// runs there as the run ends, failed or not, to let go of it.
//
// `finish` for a page runs after its work, and the work of page N + workers
// starts after the finish of page N. An exception from any stage stops the
// run once the workers are done and reaches the caller as it was thrown;
// of the pages in flight, the oldest page's exception is the one thrown.
void exportPagesPipelined(std::size_t pageCount, std::size_t workers,
                          const std::function<void(std::size_t page, std::size_t slot)>& prepare,
                          const std::function<void(std::size_t page, std::size_t slot)>& work,
                          const std::function<void(std::size_t page, std::size_t slot)>& finish,
                          const std::function<void(std::size_t slot)>& leave = {});

// How many pages to work on at once for pictures of `size`: one per
// processor core (a few at most), fewer where the pictures of the slots
// would take more memory than a page export should (large pictures at high
// resolutions).
std::size_t pageEncodersFor(QSize size);

// How many pages a picture export works on at once for pictures of `size`:
// one more than pageEncodersFor(), as pages finish in page order and a
// worker whose page is done early would otherwise wait for the oldest one,
// leaving its core idle; as many where one more picture would take more
// memory than a page export should.
std::size_t pagesInFlightFor(QSize size);

} // namespace qir::exports
