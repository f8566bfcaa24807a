#include "report/export/PagePipeline.h"

#include <array>
#include <future>

namespace qir::exports {

void exportPagesPipelined(std::size_t pageCount,
                          const std::function<void(QImage& canvas, std::size_t page)>& draw,
                          const std::function<void(const QImage& canvas, std::size_t page)>& encode,
                          const std::function<void(std::size_t page)>& finish) {
    std::array<QImage, 2> canvases;
    // Declared after the pictures: an exception leaves the scope only once
    // the worker has let go of them (a std::async future waits when
    // destroyed).
    std::future<void> encoding;
    for (std::size_t page = 0; page < pageCount; ++page) {
        QImage& canvas = canvases[page % 2];
        draw(canvas, page);
        if (encoding.valid()) {
            encoding.get(); // rethrows what the worker threw
            finish(page - 1);
        }
        encoding = std::async(std::launch::async, [&encode, &canvas, page] { encode(canvas, page); });
    }
    if (encoding.valid()) {
        encoding.get();
        finish(pageCount - 1);
    }
}

} // namespace qir::exports
